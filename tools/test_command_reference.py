#!/usr/bin/env python3
"""Checks how the command reference script reads headers, on small made-up headers."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import command_reference as reference  # noqa: E402

HEADER = r'''// Things: made-up commands for the reader.
// A second line of the summary.
//
// Details that stay out of the summary.
#pragma once

namespace zarvo {

// ---- Making ---------------------------------------------------------------------------------
void MakeThing(int id, float size);  // a thing of size
// Above the declaration, and
// spread over two lines.
void MakeOther(int id, const char* name = "a // b {");
void SpreadThing(int id, float x1, float y1,
                 float z1);  // the comment of the last line
void Bare(int id);

// ---- Types and bodies -----------------------------------------------------------------------
// A type: its comment belongs to nobody else.
struct ThingVector {
  float x = 0;
  void Inside();
};
int AfterStruct(int id);
// Calls back when a thing goes.
using ThingCallback = void (*)(int id);
void AddThingCallback(int id, ThingCallback callback);
namespace detail {
void Hidden(int id);
}  // namespace detail
// Copies a span.
template <class T>
void FromArray(std::span<T> array) {
  detail::Hidden(array.size());
}
inline int Twice(int x) { return 2 * x; }  // double

}  // namespace zarvo

namespace zarvo::internal {
void NotPublic();
}
'''


class ReadHeader(unittest.TestCase):
    def setUp(self):
        self.header = reference.parse_header("things/things.h", HEADER)
        self.by_name = {c.signature.split("(")[0].split()[-1]: c for c in self.header.commands()}

    def test_summary_stops_at_the_blank_comment_line(self):
        self.assertEqual(self.header.summary, "Things: made-up commands for the reader. A second line of the summary.")

    def test_commands_in_header_order_under_their_banners(self):
        groups = [(g.title, [c.signature.split("(")[0].split()[-1] for c in g.commands]) for g in self.header.groups]
        self.assertEqual(groups, [
            ("", []),
            ("Making", ["MakeThing", "MakeOther", "SpreadThing", "Bare"]),
            ("Types and bodies", ["AfterStruct", "AddThingCallback", "FromArray", "Twice"]),
        ])

    def test_signatures_and_comments(self):
        cases = {
            "MakeThing": ("void MakeThing(int id, float size)", "a thing of size"),
            "MakeOther": ('void MakeOther(int id, const char* name = "a // b {")',
                          "Above the declaration, and spread over two lines."),
            "SpreadThing": ("void SpreadThing(int id, float x1, float y1, float z1)", "the comment of the last line"),
            "Bare": ("void Bare(int id)", ""),
            "AfterStruct": ("int AfterStruct(int id)", ""),
            "AddThingCallback": ("void AddThingCallback(int id, ThingCallback callback)",
                                 "Calls back when a thing goes."),
            "FromArray": ("template <class T> void FromArray(std::span<T> array)", "Copies a span."),
            "Twice": ("inline int Twice(int x)", "double"),
        }
        for name, (signature, comment) in cases.items():
            with self.subTest(name=name):
                self.assertEqual(self.by_name[name].signature, signature)
                self.assertEqual(self.by_name[name].comment, comment)

    def test_the_page_lists_each_command_once_on_one_line(self):
        page = reference.render([self.header])
        self.assertIn("- `void MakeThing(int id, float size)`: a thing of size\n", page)
        self.assertIn("- `void Bare(int id)`\n", page)
        self.assertEqual(page.count("MakeThing("), 1)


if __name__ == "__main__":
    unittest.main()
