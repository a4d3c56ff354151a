#!/usr/bin/env python3
"""Prints, as JSON, the zipped and unzipped size of every Windows package given, and the size of
the MSI beside each zip."""
import json
import os
import sys
import zipfile


def main(paths):
    sizes = {}
    for path in paths:
        with zipfile.ZipFile(path) as archive:
            unzipped = sum(entry.file_size for entry in archive.infolist())
        sizes[os.path.basename(path)] = {"zipped_bytes": os.path.getsize(path), "unzipped_bytes": unzipped,
                                         "msi_bytes": os.path.getsize(path[:-len(".zip")] + ".msi")}
    print(json.dumps(sizes, indent=1, sort_keys=True))


if __name__ == "__main__":
    main(sys.argv[1:])
