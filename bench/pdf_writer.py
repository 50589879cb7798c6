"""Writing PDF files by hand, for the benchmarks' generators.

pdf_file(objects) numbers the objects from 1 in the order given (the first must be the
catalog, whose page tree is object 2), and returns the whole file: header, objects,
cross-reference table and trailer. stream(data, entries) is a stream object's body, and
page_tree(kids) the page tree of the pages of the given object numbers.
"""

CATALOG = b"<< /Type /Catalog /Pages 2 0 R >>"


def stream(data, entries=b""):
    """A stream object's body: its dictionary, /Length first and then `entries` (such as
    b"/Filter /FlateDecode"), and the data."""
    dictionary = b"<< /Length %d" % len(data)
    if entries:
        dictionary += b" " + entries
    return dictionary + b" >>\nstream\n" + data + b"\nendstream"


def page_tree(kids):
    return b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
        b" ".join(b"%d 0 R" % kid for kid in kids), len(kids))


def pdf_file(objects):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)
