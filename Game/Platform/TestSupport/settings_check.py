"""Recomputes the checked settings store's check values from its exported constants.

Reads one JSON file: {"constants": {...}, "cases": [{"kind", "value", "index", "stored"}]}, where
"value" is the value text as the store writes it. Prints "match" for each case whose MD5 over
kind + sep + check + sep + salt + sep + value equals the stored check, "differ" otherwise.
Shares no code with the client.
"""
import hashlib
import json
import sys


def main():
    with open(sys.argv[1], encoding="utf-8") as handle:
        document = json.load(handle)
    constants = document["constants"]
    separator = constants["separator"]
    for case in document["cases"]:
        kind = constants["kinds"][case["kind"]]
        salt = constants["salts"][case["index"]]
        text = separator.join([kind, constants["check"], salt, case["value"]])
        digest = hashlib.md5(text.encode("utf-8")).hexdigest()
        print("match" if digest == case["stored"] else "differ " + digest)


if __name__ == "__main__":
    main()
