#!/usr/bin/env python3
"""Every relative link in the README, HACKING.md and docs/*.md leads somewhere: the file or
folder exists inside the repository, and an anchor (#...) names a heading of the Markdown file
it points to, as GitHub makes heading anchors, or an id or name of an HTML file. The README stays
short enough to read in five minutes.

    doc_links_test.py REPOSITORY_ROOT
"""
import pathlib
import re
import sys
import tempfile
import unittest

README_MAX_LINES = 200

FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
# [text](target "title") and ![alt](target); the text may hold one level of brackets.
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+\".*\")?\s*$")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")
HTML_ID = re.compile(r"""\b(?:id|name)\s*=\s*["']([^"']+)["']""")


def documents(root):
    return [root / "README.md", root / "HACKING.md"] + sorted((root / "docs").glob("*.md"))


def prose_lines(text):
    """The lines outside fenced code blocks, with their numbers."""
    inside = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            inside = not inside
            continue
        if not inside:
            yield number, line


def slug(heading):
    """The anchor GitHub gives a heading: its text without markup, lower case, every character
    other than a letter, a digit, a space, '-' or '_' dropped, spaces made '-'."""
    text = re.sub(r"!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\([^)]*\)", r"\1", heading)
    text = re.sub(r"<[^>]+>", "", text).replace("`", "").lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def markdown_anchors(path):
    anchors, seen = set(), {}
    for _, line in prose_lines(path.read_text(encoding="utf-8")):
        match = HEADING.match(line)
        if match:
            base = slug(match.group(1))
            count = seen.get(base, 0)
            seen[base] = count + 1
            anchors.add(base if count == 0 else f"{base}-{count}")
        anchors.update(HTML_ID.findall(line))
    return anchors


def anchors_of(path):
    if path.suffix == ".md":
        return markdown_anchors(path)
    return set(HTML_ID.findall(path.read_text(encoding="utf-8", errors="replace")))


def links(path):
    """Every link target with the number of the line it starts on; a link's text may run over
    two lines."""
    text = path.read_text(encoding="utf-8")
    kept = dict(prose_lines(text))
    lines = [kept.get(number, "") for number in range(1, len(text.splitlines()) + 1)]
    for number, line in enumerate(lines, 1):
        match = REFERENCE.match(line)
        if match:
            yield number, match.group(1)
    # A link written as code is not a link; blanking keeps every character's place.
    prose = CODE_SPAN.sub(lambda m: " " * len(m.group(0)), "\n".join(lines))
    for match in INLINE_LINK.finditer(prose):
        yield prose.count("\n", 0, match.start()) + 1, match.group(1)


def broken_links(root, paths):
    """Every relative link of `paths` that leads nowhere, as 'file:line: target (why)'."""
    root = root.resolve()
    problems = []
    for path in paths:
        for number, target in links(path):
            if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", target) or target.startswith("//"):
                continue  # another site, mail: not this repository's to check
            file_part, _, anchor = target.partition("#")
            destination = (path.parent / file_part).resolve() if file_part else path.resolve()
            where = f"{path.resolve().relative_to(root)}:{number}: {target}"
            if root not in destination.parents and destination != root:
                problems.append(f"{where} (outside the repository)")
            elif not destination.exists():
                problems.append(f"{where} (no such file)")
            elif anchor and (destination.is_dir() or anchor not in anchors_of(destination)):
                problems.append(f"{where} (no such anchor)")
    return problems


class CheckerTest(unittest.TestCase):
    """The checker itself finds what is broken and passes what is not."""

    def test_cases(self):
        cases = [
            # (name, what a.md holds, the problems expected)
            ("file and anchor", "[x](b.md#the-journals-cost-and-the-history)", []),
            ("own anchor", "# Top\n[x](#top)", []),
            ("second heading of a name", "# Same\n# Same\n[x](#same-1)", []),
            ("heading with a link and code", "# The [unit](b.md) `x` page\n[y](#the-unit-x-page)", []),
            ("link inside code is not a link", "```\n[x](missing.md)\n```\n`[y](missing.md)`", []),
            ("web address", "[x](https://example.com/missing.md)", []),
            ("text over two lines", "[x\ny](missing.md)", ["a.md:1: missing.md (no such file)"]),
            ("missing file", "[x](missing.md)", ["a.md:1: missing.md (no such file)"]),
            ("missing anchor", "[x](b.md#nowhere)", ["a.md:1: b.md#nowhere (no such anchor)"]),
            ("anchor of a folder", "[x](sub#a)", ["a.md:1: sub#a (no such anchor)"]),
            ("outside", "[x](../../x.md)", ["a.md:1: ../../x.md (outside the repository)"]),
            ("html anchor", "[x](c.html#known) [y](c.html#unknown)",
             ["a.md:1: c.html#unknown (no such anchor)"]),
        ]
        for name, text, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as scratch:
                root = pathlib.Path(scratch) / "repo"
                (root / "sub").mkdir(parents=True)
                (root / "b.md").write_text("# Top\n## The journal's cost, and the history\n")
                (root / "c.html").write_text('<h2 id="known">Known</h2>\n')
                (root / "a.md").write_text(text + "\n")
                self.assertEqual(broken_links(root, [root / "a.md"]), expected)


class DocumentsTest(unittest.TestCase):
    root = None

    def test_every_link_resolves(self):
        self.assertEqual(broken_links(self.root, documents(self.root)), [])

    def test_readme_is_short(self):
        lines = (self.root / "README.md").read_text(encoding="utf-8").splitlines()
        self.assertLessEqual(len(lines), README_MAX_LINES)


if __name__ == "__main__":
    DocumentsTest.root = pathlib.Path(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
