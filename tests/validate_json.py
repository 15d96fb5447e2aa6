#!/usr/bin/env python3
"""Checks a JSON document against a JSON Schema.

Usage: validate_json.py SCHEMA INSTANCE

Exit status: 0 when INSTANCE is valid, 1 when it is not (the most relevant error is printed),
2 when the check could not be made: wrong usage, the jsonschema module missing, SCHEMA
unreadable or not a valid schema, INSTANCE unreadable.

The instance is read strictly: NaN, Infinity and repeated keys are errors, since other JSON
readers refuse the first two and disagree on which of the repeated values counts.
"""

import json
import sys


def fail(status, message):
    print(f"validate_json.py: {message}", file=sys.stderr)
    sys.exit(status)


def reject_constant(name):
    raise ValueError(f"{name} is not a JSON number")


def reject_repeated_keys(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise ValueError(f"key {key!r} appears more than once in an object")
        seen[key] = value
    return seen


def load_strict(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file, parse_constant=reject_constant,
                         object_pairs_hook=reject_repeated_keys)


def describe_path(error):
    path = "$"
    for part in error.absolute_path:
        path += f"[{part}]" if isinstance(part, int) else f".{part}"
    return path


def main(argv):
    if len(argv) != 3:
        fail(2, "usage: validate_json.py SCHEMA INSTANCE")
    schema_path, instance_path = argv[1], argv[2]
    try:
        import jsonschema
        from jsonschema.exceptions import best_match
    except ImportError:
        fail(2, "the Python module 'jsonschema' is missing: install Debian's python3-jsonschema "
                "(scripts/install-deps.sh) and run this script with /usr/bin/python3")

    try:
        schema = load_strict(schema_path)
        validator_class = jsonschema.validators.validator_for(
            schema, default=jsonschema.Draft202012Validator)
        validator_class.check_schema(schema)
    except OSError as error:
        fail(2, f"cannot read the schema {schema_path}: {error.strerror}")
    except ValueError as error:
        fail(2, f"the schema {schema_path} is not valid JSON: {error}")
    except jsonschema.exceptions.SchemaError as error:
        fail(2, f"{schema_path} is not a valid schema: {error.message}")

    try:
        instance = load_strict(instance_path)
    except OSError as error:
        fail(2, f"cannot read {instance_path}: {error.strerror}")
    except ValueError as error:
        print(f"{instance_path}: not valid JSON: {error}")
        return 1

    error = best_match(validator_class(schema).iter_errors(instance))
    if error is not None:
        print(f"{instance_path}: invalid at {describe_path(error)}: {error.message}")
        return 1
    print(f"{instance_path}: valid")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
