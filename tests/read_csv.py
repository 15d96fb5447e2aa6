#!/usr/bin/env python3
"""Reads a CSV file with Python's csv module and prints its records as a JSON array of arrays.

Usage: read_csv.py FILE

Lets a test check a CSV export against a reader that is not the program's own: the records
must come back field for field. The file is read strictly (csv.reader with strict=True), so a
stray quote is an error; exit status 1 then, 2 for wrong usage or an unreadable file.
"""

import csv
import json
import sys


def main():
    if len(sys.argv) != 2:
        print("usage: read_csv.py FILE", file=sys.stderr)
        return 2
    try:
        # newline="" hands line breaks to the csv module, as its documentation asks: CRLF
        # record ends and line breaks inside quoted fields are then read as RFC 4180 means.
        with open(sys.argv[1], newline="", encoding="utf-8") as file:
            records = list(csv.reader(file, strict=True))
    except OSError as error:
        print(f"read_csv.py: {error}", file=sys.stderr)
        return 2
    except csv.Error as error:
        print(f"read_csv.py: not valid CSV: {error}", file=sys.stderr)
        return 1
    json.dump(records, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
