#!/usr/bin/env python3
"""Registry values byte for byte, for scripts/windows/check-installer.sh, through the files
that Wine's `reg export` writes and `reg import` reads:

  registry_values.py write OUT.reg KEY NAME KIND [TEXT]
      a file that `reg import` reads to give KEY's value NAME the text TEXT, as KIND: expand
      (REG_EXPAND_SZ) or string (REG_SZ), each followed by one NUL; binary takes TEXT as
      bytes in hex; absent deletes the value
  registry_values.py value FILE.reg KEY NAME
      the value as "KIND HEX" (its data's bytes), or "absent"
  registry_values.py with-entry "KIND HEX" FOLDER
      the value that adding FOLDER at the end of the PATH value "KIND HEX" gives: its text,
      a semicolon and FOLDER, of the same kind and with as many NULs after it; the folder
      alone, as expand with one NUL, for "absent"
  registry_values.py keys FILE.reg [--except PREFIX]...
      the file's keys and values, one a line, without the keys under each PREFIX
"""
import sys

KINDS = {"expand": "hex(2)", "string": "hex(1)", "binary": "hex"}


def read_export(path):
    """The file's keys, in order, each with its values' lines joined: {key: {name: data}}."""
    with open(path, "rb") as file:
        raw = file.read()
    text = raw.decode("utf-16") if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else raw.decode("utf-8")
    keys = {}
    current = None
    pending = ""
    for line in text.replace("\r\n", "\n").split("\n"):
        if pending:
            line = pending + line.strip()
            pending = ""
        if line.endswith("\\") and current is not None and not line.startswith("["):
            pending = line[:-1]
            continue
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
            keys[current] = {}
        elif current is not None and line.startswith('"'):
            name, data = split_value(line)
            keys[current][name] = data
        elif current is not None and line.startswith("@="):
            keys[current][""] = line[2:]
    return keys


def split_value(line):
    """'"Name"=data' as (name, data), the name's escapes undone."""
    i = 1
    name = ""
    while line[i] != '"':
        if line[i] == "\\":
            i += 1
        name += line[i]
        i += 1
    return name, line[i + 2:]


def kind_and_bytes(data):
    if data.startswith('"'):
        text = data[1:-1].replace('\\"', '"').replace("\\\\", "\\")
        return "string", (text + "\0").encode("utf-16-le")
    for kind, prefix in KINDS.items():
        if data.startswith(prefix + ":"):
            digits = data[len(prefix) + 1:].replace(",", "").replace(" ", "")
            return kind, bytes.fromhex(digits)
    if data.startswith("dword:"):
        return "dword", int(data[6:], 16).to_bytes(4, "little")
    raise SystemExit(f"unknown value data: {data[:40]}")


def hex_lines(prefix, data):
    """The value's data as `reg export` writes it: pairs of hex digits, lines continued."""
    pairs = [f"{b:02x}" for b in data]
    lines = []
    line = prefix + ":"
    for i, pair in enumerate(pairs):
        line += pair + ("," if i + 1 < len(pairs) else "")
        if len(line) > 76 and i + 1 < len(pairs):
            lines.append(line + "\\")
            line = "  "
    lines.append(line)
    return "\r\n".join(lines)


def write(out, key, name, kind, text=""):
    if kind == "absent":
        data = "-"
    elif kind == "binary":
        data = hex_lines("hex", bytes.fromhex(text))
    else:
        data = hex_lines(KINDS[kind], (text + "\0").encode("utf-16-le"))
    content = f"Windows Registry Editor Version 5.00\r\n\r\n[{key}]\r\n\"{name}\"={data}\r\n\r\n"
    with open(out, "wb") as file:
        file.write(b"\xff\xfe" + content.encode("utf-16-le"))


def value(path, key, name):
    values = read_export(path).get(key, {})
    if name not in values:
        return "absent"
    kind, data = kind_and_bytes(values[name])
    return f"{kind} {data.hex()}"


def with_entry(stored, folder):
    if stored == "absent":
        return f"expand {(folder + chr(0)).encode('utf-16-le').hex()}"
    kind, digits = stored.split(" ") if " " in stored else (stored, "")
    text = bytes.fromhex(digits).decode("utf-16-le")
    stripped = text.rstrip("\0")
    nuls = text[len(stripped):]
    added = (stripped + ";" if stripped else "") + folder + nuls
    return f"{kind} {added.encode('utf-16-le').hex()}"


def keys(path, excepted):
    lines = []
    for key, values in read_export(path).items():
        if any(key.lower().startswith(prefix.lower()) for prefix in excepted):
            continue
        lines.append(f"[{key}]")
        lines.extend(f"  {name}={data}" for name, data in values.items())
    return "\n".join(lines)


def main(args):
    if len(args) >= 5 and args[0] == "write":
        write(*args[1:6])
    elif len(args) == 4 and args[0] == "value":
        print(value(*args[1:]))
    elif len(args) == 3 and args[0] == "with-entry":
        print(with_entry(args[1], args[2]))
    elif len(args) >= 2 and args[0] == "keys":
        excepted = [args[i + 1] for i in range(2, len(args) - 1, 2) if args[i] == "--except"]
        print(keys(args[1], excepted))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
