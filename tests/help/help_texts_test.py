#!/usr/bin/env python3
"""Every text the program shows has its place in the help.

The texts are read from the sources: every string literal in a source file that reports to
the operator (calls or defines one of the reporting operations) counts as shown, except the
unit's commands and the few internal names listed below. Each shown text must appear in the
help pages exactly as the window writes it (double spaces included; text before and after a
status code or an inserted value is checked piece by piece). The texts of error lines and
message boxes -- literals passed to showError, decide or the help viewer's ask, to a helper
that passes its argument on to them, or held in a constant that such a call names -- must
appear in the error guide itself.

    help_texts_test.py SOURCE_FOLDER HELP_PAGES_FOLDER
"""
import html
import pathlib
import re
import sys
import unittest

REPORTING = r"showError|restoreError|setProgress|addProgress|setServerResponse|addServerResponse|" \
            r"ask|decide|choose|startProgress|addProgressLine|showErrorLine|startServerResponse|" \
            r"addServerResponseLine"
ERROR_REPORTING = r"showError|restoreError|ask|decide|choose|showErrorLine"
# Commands in the unit's command language: "*SAV 0", "CAL:LOCK 1", "DIAG:IDN?".
COMMAND = re.compile(r"^(\*[A-Z]+|[A-Z]+(:[A-Z]+)+)\??( .*)?$")
# Literals in reporting files that the operator never sees: names, markers, paths, programs.
INTERNAL = {
    "inst",                          # marker looked for in the interface name
    "Ver",                           # marker before the firmware date in the identification
    "frm1",                          # the window's object name
    "updateRunningBox",              # object name of the notice shown while an update runs
    ":/app/Vantrel.ico",             # resource path of the window's icon
    "xchm", "kchmviewer", "hh.exe",  # help viewers tried
    "xdg-mime", "query", "default",  # the desktop's query for a help viewer
    "application/vnd.ms-htmlhelp",   # the type of compiled help files
}
ERROR_GUIDE = "errors.html"

LITERAL = re.compile(r'(?:u8|[uUL])?"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0"}


def strip_comments(code):
    """Blanks comments, char literals and preprocessor lines; string literals stay."""
    out, i, n = [], 0, len(code)
    while i < n:
        if code.startswith("//", i):
            j = code.find("\n", i)
            i = n if j < 0 else j
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif code[i] == '"':
            m = LITERAL.match(code, i)
            out.append(m.group(0))
            i = m.end()
        elif code[i] == "'":
            m = re.compile(r"'(?:[^'\\\n]|\\.)*'").match(code, i)
            out.append("' '")
            i = m.end() if m else i + 1
        elif code[i] == "#" and (i == 0 or code[i - 1] == "\n"):
            j = code.find("\n", i)
            i = n if j < 0 else j
        else:
            out.append(code[i])
            i += 1
    return "".join(out)


def unescape(body):
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)), body)


def literals(code):
    """The code with every literal replaced by a token __LITn__, and the texts by number.
    Adjacent literals are joined as the compiler does."""
    texts, out, last = [], [], 0
    for m in LITERAL.finditer(code):
        between = code[last:m.start()]
        if texts and out and between.strip() == "" and out[-1].startswith("__LIT"):
            texts[-1] += unescape(m.group(1))
        else:
            out.append(between)
            out.append(f"__LIT{len(texts)}__")
            texts.append(unescape(m.group(1)))
        last = m.end()
    out.append(code[last:])
    return "".join(out), texts


def tokens_in(part):
    return [int(n) for n in re.findall(r"__LIT(\d+)__", part)]


def statements(code):
    """Spans of statements: split at ';' and at the braces of blocks, not of initializers."""
    spans, start = [], 0
    for m in re.finditer(r"[;{}]", code):
        if m.group(0) == "{":
            before = code[:m.start()].rstrip()
            block = re.search(r"(\)|\belse|\bdo|\btry|\bconst|\boverride|"
                              r"\bnamespace\s*\w*|\b(struct|class|enum)\s+\w+[^;{}()]*)$", before)
            if not block:
                continue
        elif m.group(0) == "}" and not re.match(r"\s*(;|,|\))", code[m.end():]) is None:
            continue
        spans.append((start, m.end()))
        start = m.end()
    spans.append((start, len(code)))
    return spans


def enclosing(spans, pos):
    for start, end in spans:
        if start <= pos < end:
            return start, end
    return 0, 0


def calls(code, names):
    return re.compile(r"(?<![\w:])(?:\w+\s*(?:\.|->)\s*)?(?:%s)\s*\(" % names)


def block_end(code, open_at):
    depth, i = 0, open_at
    while i < len(code):
        depth += {"{": 1, "}": -1}.get(code[i], 0)
        i += 1
        if depth == 0:
            break
    return i


def error_helpers(code):
    """Functions of the file that hand one of their parameters to an error report."""
    names = set()
    for m in re.finditer(r"\b(\w+)\s*\(([^()]*)\)\s*(?:const\s*)?\{", code):
        params = re.findall(r"(\w+)\s*(?:,|$)", m.group(2))
        body = code[m.end() - 1:block_end(code, m.end() - 1)]
        spans = statements(body)
        for call in calls(body, ERROR_REPORTING).finditer(body):
            start, end = enclosing(spans, call.start())
            if any(re.search(r"\b%s\b" % re.escape(p), body[start:end]) for p in params):
                names.add(m.group(1))
    return names - {"if", "while", "for", "switch"}


def top_level_split(group):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(group):
        depth += {"(": 1, "{": 1, "[": 1, ")": -1, "}": -1, "]": -1}.get(c, 0)
        if c == "," and depth == 0:
            parts.append(group[start:i])
            start = i + 1
    parts.append(group[start:])
    return parts


def table_texts(code, members):
    """Texts in table rows (brace initializers of a struct) at the place of the given fields."""
    found = set()
    for struct in re.finditer(r"\bstruct\s+\w+\s*\{", code):
        body = code[struct.end():block_end(code, struct.end() - 1) - 1]
        fields = [f.group(1) for f in re.finditer(r"([A-Za-z_]\w*)\s*(?:=[^;]*)?;", body)]
        wanted = [i for i, f in enumerate(fields) if f in members]
        if not wanted:
            continue
        for row in re.finditer(r"\{([^{}]*)\}", code):
            parts = top_level_split(row.group(1))
            if len(parts) == len(fields):
                for i in wanted:
                    found.update(tokens_in(parts[i]))
    return found


WRAPPERS = {"QStringLiteral", "QLatin1String", "QString", "QByteArray", "QStringView", "tr"}
DECLARATION = re.compile(r"^\s*(?:(?:static|inline|const|constexpr)\s+)*[\w:<>,]+[\s&*]+"
                         r"(\w+)\s*(?:\[\w*\]\s*)?(?:=|\(|\{)")


def texts_of(path):
    """(shown texts, error texts) of one source file."""
    code, texts = literals(strip_comments(path.read_text(encoding="utf-8")))
    if not calls(code, REPORTING).search(code):
        return set(), set()
    spans = statements(code)
    shown = {t for t in texts if t.strip() and not COMMAND.match(t) and t not in INTERNAL}

    error_calls = ERROR_REPORTING
    helpers = error_helpers(code)
    if helpers:
        error_calls += "|" + "|".join(map(re.escape, sorted(helpers)))
    error_parts = [code[slice(*enclosing(spans, m.start()))]
                   for m in calls(code, error_calls).finditer(code)]
    constants, declared = {}, {}
    for start, end in spans:
        m = DECLARATION.match(code[start:end])
        if m and m.group(1) not in WRAPPERS:
            constants.setdefault(m.group(1), set()).update(tokens_in(code[start:end]))
            declared.setdefault(m.group(1), []).append(code[start:end])
    member = r"(?:\.|->)\s*(\w+)\b(?!\s*\()"
    found, members = set(), set()
    for part in error_parts:
        found.update(tokens_in(part))
        members.update(re.findall(member, part))
        for name, numbers in constants.items():
            if re.search(r"\b%s\b" % re.escape(name), part):
                found |= numbers
                # A line built first and then reported: the table fields it is built from.
                for declaration in declared[name]:
                    members.update(re.findall(member, declaration))
    found |= table_texts(code, members)
    return shown, {texts[i] for i in found} & shown


def pieces(text):
    """The parts of a text that stand as they are: inserted values (%1) split it."""
    return [p.strip() for p in re.split(r"%\d", text) if re.search(r"[A-Za-z0-9]", p)]


def page_text(path):
    """What a reader sees: tags dropped, white space collapsed as a browser does."""
    raw = re.sub(r"<[^>]*>", "", path.read_text(encoding="utf-8"))
    raw = re.sub(r"[ \t\r\n]+", " ", raw)
    return html.unescape(raw).replace("\xa0", " ")


class HelpTextsTest(unittest.TestCase):
    maxDiff = None
    sources = None
    pages = None

    def setUp(self):
        self.shown, self.errors = {}, {}
        for path in sorted(self.sources.rglob("*.cpp")):
            shown, errors = texts_of(path)
            for text in shown:
                self.shown.setdefault(text, path.name)
            for text in errors:
                self.errors.setdefault(text, path.name)
        self.all_help = " ".join(page_text(p) for p in sorted(self.pages.glob("*.html")))
        self.guide = page_text(self.pages / ERROR_GUIDE)

    def test_the_scan_finds_the_known_kinds_of_texts(self):
        # One text of each way texts are written: direct, helper argument, constant, table,
        # message box and its title, a list to choose from, joined literals.
        for text in ["Device MAC address write Error", "Create interface link error",
                     "Find Server Error", "Boot Block Program Error", "WARNING!",
                     "Wrong IP address to start update process", "Unfinished updates",
                     "Reload standard HTML pages required for Raw Socket. This will overwrite "
                     "any custom HTML pages.  Reload now?"]:
            self.assertIn(text, self.shown)
        for text in ["Device MAC address write Error", "Create interface link error",
                     "Find Server Error", "Boot Block Program Error", "device Write Error",
                     "No server selected - Select server and Retry", "WARNING!",
                     "Use LAN Reset button to reset IP adress to 192.168.0.254 before "
                     "starting this update", "Unfinished updates"]:
            self.assertIn(text, self.errors)
        self.assertNotIn("CAL:LOCK 1", self.shown)
        self.assertNotIn("Changes saved", self.errors)

    def test_every_error_line_and_message_box_is_in_the_error_guide(self):
        missing = sorted(f"{source}: {piece!r}" for text, source in self.errors.items()
                         for piece in pieces(text) if piece not in self.guide)
        self.assertEqual(missing, [], "error texts without an entry in " + ERROR_GUIDE)

    def test_every_shown_text_is_in_the_help(self):
        missing = sorted(f"{source}: {piece!r}" for text, source in self.shown.items()
                         for piece in pieces(text) if piece not in self.all_help)
        self.assertEqual(missing, [],
                         "texts the window shows that no help page explains (a text the "
                         "operator never sees belongs in INTERNAL)")


class StatusCodesTest(unittest.TestCase):
    """Every status the program can show has its row in the error guide's status table: the
    library's own codes (vxi11/include/vxi11/Result.h) and the codes a unit sends that the
    library knows (vxi11/src/Result.cpp), each by its number or within a range; any other code
    can only come from the unit, and a row says what to make of it."""
    sources = None
    pages = None

    def known_codes(self):
        library = self.sources.parent / "vxi11"
        enum = (library / "include" / "vxi11" / "Result.h").read_text(encoding="utf-8")
        codes = {int(n) for n in re.findall(r"^\s*k\w+\s*=\s*(-?\d+),", enum, re.M)}
        described = (library / "src" / "Result.cpp").read_text(encoding="utf-8")
        codes |= {int(n) for n in re.findall(r"case\s+(\d+):", described)}
        return codes - {0}

    def table_rows(self):
        guide = (self.pages / ERROR_GUIDE).read_text(encoding="utf-8")
        table = guide[guide.index("<h2>Status codes</h2>"):]
        cells = re.findall(r"<tr><td>(.*?)</td>", table, re.S)
        return [html.unescape(re.sub(r"<[^>]*>", "", c)).strip() for c in cells]

    def test_every_code_has_its_row(self):
        covered = set()
        for cell in self.table_rows():
            for low, high in re.findall(r"(-?\d+) to (-?\d+)", cell):
                covered |= set(range(min(int(low), int(high)), max(int(low), int(high)) + 1))
            covered |= {int(n) for n in re.findall(r"(?<![\w-])(-?\d+)(?! to)", cell)}
        self.assertGreater(len(self.known_codes()), 30)
        self.assertEqual(sorted(self.known_codes() - covered), [],
                         "status codes without a row in the error guide's status table")

    def test_a_code_of_the_units_own_has_a_row(self):
        self.assertTrue(any(cell.startswith("any other code") for cell in self.table_rows()),
                        self.table_rows())


if __name__ == "__main__":
    HelpTextsTest.sources = StatusCodesTest.sources = pathlib.Path(sys.argv[1])
    HelpTextsTest.pages = StatusCodesTest.pages = pathlib.Path(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
