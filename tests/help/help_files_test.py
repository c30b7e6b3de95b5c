#!/usr/bin/env python3
"""Opens both compiled help files with the CHM reader's tools and finds every page in them,
byte for byte as written (with the program's version where a page holds @UPDATER_VERSION@), with
the pictures they show, the table of contents naming every page and an index whose entries all
lead to a page.

    help_files_test.py HELP_SOURCE_FOLDER COMPILED_FOLDER VERSION
"""
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

PROJECTS = {  # compiled file -> (project file, default topic)
    "VXI-11_VOruduv_Help.chm": ("program_help.hhp", "pages/index.html"),
    "VXI-11update_help.chm": ("update_help.hhp", "pages/update.html"),
}


def project_pages(project):
    text = project.read_text(encoding="utf-8")
    return [line.strip() for line in text.split("[FILES]", 1)[1].splitlines() if line.strip()]


def sitemap_locals(path):
    return re.findall(r'<param name="Local" value="([^"]+)"', path.read_text(encoding="utf-8"))


class HelpFilesTest(unittest.TestCase):
    source = None
    compiled = None
    version = None

    def setUp(self):
        self.pages = sorted("pages/" + p.name for p in (self.source / "pages").glob("*.html"))

    def chm_listing(self, chm):
        out = subprocess.run(["enum_chmLib", str(chm)], check=True, capture_output=True,
                             text=True, timeout=60).stdout
        return {line.split()[-1].lstrip("/") for line in out.splitlines()
                if "normal file" in line}

    def test_both_files_hold_every_page_with_contents_and_index(self):
        for name, (project, topic) in PROJECTS.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as out:
                chm = self.compiled / name
                self.assertEqual(sorted(project_pages(self.source / project)), self.pages,
                                 project + " lists every page")
                listing = self.chm_listing(chm)
                pictures = {("pages/" + src).replace("pages/../", "") for page in self.pages
                            for src in re.findall(r'<img src="([^"]+)"',
                                                  (self.source / page).read_text())}
                self.assertTrue(pictures, "the pages show pictures")
                for wanted in self.pages + sorted(pictures) + ["contents.hhc", "index.hhk"]:
                    self.assertIn(wanted, listing)

                subprocess.run(["extract_chmLib", str(chm), out], check=True,
                               capture_output=True, timeout=60)
                root = pathlib.Path(out)
                for page in self.pages + sorted(pictures):
                    written = (self.source / page).read_bytes()
                    if page.endswith(".html"):
                        written = written.replace(b"@UPDATER_VERSION@", self.version.encode())
                    self.assertEqual((root / page).read_bytes(), written, page)
                title_page = (root / "pages/index.html").read_text(encoding="utf-8")
                self.assertIn(f"<p>Version {self.version}</p>", title_page)
                self.assertEqual(sorted(set(sitemap_locals(root / "contents.hhc"))), self.pages)
                index = sitemap_locals(root / "index.hhk")
                self.assertGreater(len(index), len(self.pages))
                self.assertTrue(set(index) <= set(self.pages), "index entries lead to pages")
                self.assertIn(topic.encode(), (root / "#SYSTEM").read_bytes(), "default topic")


if __name__ == "__main__":
    HelpFilesTest.source = pathlib.Path(sys.argv[1])
    HelpFilesTest.compiled = pathlib.Path(sys.argv[2])
    HelpFilesTest.version = sys.argv[3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
