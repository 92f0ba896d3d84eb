#!/usr/bin/env python3
"""The link check on pages written for each case: what it must accept and what
it must name as broken."""
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("check_links", os.path.join(HERE, "check-links.py"))
check_links = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_links)

PAGE = """# The `lumo_` C interface: rules

## Twice

## Twice

```sh
# a comment in code, no heading
```
"""

# (link on docs/page.md, broken?)
CASES = [
    ("#the-lumo_-c-interface-rules", False),
    ("#twice", False),
    ("#twice-1", False),
    ("#twice-2", True),
    ("#a-comment-in-code-no-heading", True),
    ("../README.md", False),
    ("../README.md#front-door", False),
    ("../README.md#no-such-heading", True),
    ("page.md#twice", False),
    ("missing.md", True),
    ("../src/", False),
    ("../src/main.c#front-door", True),
    ("https://example.invalid/nowhere", False),
]


class CheckLinksTest(unittest.TestCase):
    def test_each_link_is_accepted_or_named(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "docs"))
            os.makedirs(os.path.join(root, "src"))
            open(os.path.join(root, "src", "main.c"), "w").close()
            with open(os.path.join(root, "README.md"), "w") as readme:
                readme.write("# Front door\n")
            for number, (link, broken) in enumerate(CASES):
                page = os.path.join(root, "docs", f"page{number}.md")
                with open(page, "w") as markdown:
                    own = link.replace("page.md", f"page{number}.md")
                    markdown.write(f"{PAGE}\n[it]({own}) `[code](nowhere)`\n")
                with self.subTest(link=link):
                    named = list(check_links.broken_links(page))
                    self.assertEqual(len(named), 1 if broken else 0, named)


if __name__ == "__main__":
    unittest.main()
