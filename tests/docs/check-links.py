#!/usr/bin/env python3
"""Checks that every relative link of the given Markdown files resolves.

A link names a file or folder of the clone, relative to the linking file, and
an #anchor names a heading of its target (of the linking file itself for a bare
#anchor) as GitHub spells heading anchors. Links to other sites are not
followed; headings and links inside code are not counted.

    tests/docs/check-links.py FILE.md...   (exit 1 naming every broken link)
"""
import os
import re
import sys

FENCE = re.compile(r"^ *(```|~~~)")
CODE_SPAN = re.compile(r"(`+).*?\1")
HEADING = re.compile(r"^#{1,6} +(.*?) *#* *$")
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
INLINE_LINK = re.compile(r"\[([^\]]*)\]\([^)]*\)")


def prose_lines(text):
    """The lines outside fenced code blocks, with their numbers."""
    inside = None
    for number, line in enumerate(text.splitlines(), 1):
        fence = FENCE.match(line)
        if fence and (inside is None or fence.group(1) == inside):
            inside = fence.group(1) if inside is None else None
            continue
        if inside is None:
            yield number, line


def slug(heading):
    """A heading's anchor as GitHub makes it: the text of links and code kept,
    lower case, punctuation dropped, spaces as hyphens."""
    text = INLINE_LINK.sub(r"\1", heading).lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache={}):
    """The anchors of a Markdown file's headings; a repeated one gets -1, -2, ..."""
    if path not in cache:
        found, seen = set(), {}
        with open(path, encoding="utf-8") as markdown:
            for _, line in prose_lines(markdown.read()):
                heading = HEADING.match(line)
                if heading:
                    base = slug(heading.group(1))
                    count = seen.get(base, 0)
                    seen[base] = count + 1
                    found.add(base if count == 0 else f"{base}-{count}")
        cache[path] = found
    return cache[path]


def broken_links(path):
    """Each link of one file that names no file, folder or heading."""
    folder = os.path.dirname(path)
    with open(path, encoding="utf-8") as markdown:
        lines = list(prose_lines(markdown.read()))
    for number, line in lines:
        for target in LINK.findall(CODE_SPAN.sub("", line)):
            if re.match(r"^[a-z]+:", target):
                continue
            file_part, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(folder, file_part)) if file_part else path
            if not os.path.exists(linked):
                yield f"{path}:{number}: {target}: no file {linked}"
            elif anchor and (not linked.endswith(".md") or anchor not in anchors(linked)):
                yield f"{path}:{number}: {target}: no heading #{anchor} in {linked}"


def main(paths):
    broken = [problem for path in paths for problem in broken_links(path)]
    for problem in broken:
        print(problem, file=sys.stderr)
    if not broken:
        print(f"check-links: every link of {len(paths)} files resolves")
    return 1 if broken or not paths else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
