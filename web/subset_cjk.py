#!/usr/bin/env python3
"""Writes the CJK font of the browser build: only the glyphs of the CJK characters that the
shipped texts use (language files, levels, layouts, names in the code), so the download stays small.
    subset_cjk.py SOURCE_FONT FONT_NUMBER OUTPUT ASSET_DIR...
"""
import os
import sys

from fontTools import subset


def used_characters(dirs):
    chars = set()
    for root_dir in dirs:
        for root, _, files in os.walk(root_dir):
            for name in files:
                if not name.endswith((".json", ".xml", ".txt", ".h", ".cpp")):
                    continue
                with open(os.path.join(root, name), encoding="utf-8", errors="ignore") as f:
                    chars.update(c for c in f.read() if ord(c) >= 0x2E80)
    return chars


def main():
    if len(sys.argv) < 5:
        sys.exit("usage: subset_cjk.py SOURCE_FONT FONT_NUMBER OUTPUT ASSET_DIR...")
    source, number, output, dirs = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    chars = used_characters(dirs)
    options = subset.Options()
    options.font_number = number
    options.layout_features = []
    options.name_IDs = ["*"]
    options.hinting = False
    options.notdef_outline = True
    font = subset.load_font(source, options)
    sub = subset.Subsetter(options)
    sub.populate(unicodes=sorted(ord(c) for c in chars))
    sub.subset(font)
    tmp = output + ".tmp"
    subset.save_font(font, tmp, options)
    os.replace(tmp, output)
    print(f"subset_cjk: {len(chars)} characters, {os.path.getsize(output) // 1024} KB in {output}")


if __name__ == "__main__":
    main()
