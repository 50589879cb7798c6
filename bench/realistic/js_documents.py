"""Documents made by JavaScript libraries from the npm registry, run with the system's
Node.js (names pdfkit_*, pdfmake_*, jspdf_*, pdflib_*), each with its known text.

The libraries are installed once, at the versions below, into a folder of their own
(prepare(), into $XDG_CACHE_HOME or ~/.cache, quillmere-corpus-node); every document is a
script written here, with its text in it as JSON, that the library runs. Each uses the
library's defaults: pdfkit, jsPDF and pdf-lib the PDF's standard Helvetica (not
embedded), pdfmake its own Roboto (embedded).

What the known text holds beyond the general rules:
- pdfkit_report: pdfkit draws its list bullets as small discs, not as text: the items
  have no label.
- pdfmake_report: a justified paragraph holds compound words with hyphens
  ("second-hand"), kept whole wherever the line breaks them; the numbered list's
  labels are "1." and so on; the running head, drawn after the body on every page, and
  the page foot are not part of it.
- jspdf_letter: the letter's lines in order: sender, address, date, salutation,
  paragraphs, closing and signature.
- pdflib_form: a form's title and introduction, then one line per field, its label and
  the value it is filled in with ("Surname Hollowell"); the values are drawn only in
  the fields' appearance streams.
"""

import json
import os

import printed
from text_source import TextSource

VERSIONS = {"pdfkit": "0.17.2", "pdfmake": "0.2.20", "jspdf": "4.2.1", "pdf-lib": "1.17.1"}


def node_folder():
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache, "quillmere-corpus-node")


def prepare():
    """Installs the libraries into node_folder() unless they are there at their versions."""
    folder = node_folder()
    modules = os.path.join(folder, "node_modules")

    def installed(package):
        try:
            with open(os.path.join(modules, package, "package.json"), encoding="utf-8") as f:
                return json.load(f).get("version")
        except (OSError, ValueError):
            return None

    if all(installed(p) == v for p, v in VERSIONS.items()):
        return
    os.makedirs(folder, exist_ok=True)
    printed.run(["npm", "install", "--no-audit", "--no-fund", "--no-save", "--prefix", folder]
                + ["%s@%s" % pair for pair in VERSIONS.items()], folder, program="npm")


def _make(work, name):
    env = dict(printed.ENVIRONMENT, NODE_PATH=os.path.join(node_folder(), "node_modules"))
    printed.run(["node", name + ".js"], work, program="node", env=env)


def _document(name, truth, script, data):
    source = "const data = %s;\n%s" % (json.dumps(data, ensure_ascii=False, indent=1), script)
    return printed.Document(name, truth, {name + ".js": source}, _make)


# --- pdfkit --------------------------------------------------------------------------

_PDFKIT = r"""
const PDFDocument = require('pdfkit');
const fs = require('fs');
const doc = new PDFDocument({size: 'A4', margin: 64,
                             info: {CreationDate: new Date(Date.UTC(2020, 8, 13))}});
doc.pipe(fs.createWriteStream(data.name + '.pdf'));
for (const block of data.blocks) {
  if (block.kind === 'heading') {
    doc.moveDown(0.6).font('Helvetica-Bold').fontSize(15).text(block.text).moveDown(0.3);
  } else if (block.kind === 'list') {
    doc.font('Helvetica').fontSize(11).list(block.items, {bulletRadius: 2, textIndent: 14});
    doc.moveDown(0.5);
  } else {
    doc.font('Helvetica').fontSize(11).text(block.text, {align: 'justify'}).moveDown(0.5);
  }
}
doc.end();
"""


def pdfkit_report():
    """Headings, justified paragraphs and a bulleted list over two pages."""
    text = TextSource(1201)
    blocks, truth = [], []
    for section in range(3):
        blocks.append({"kind": "heading", "text": text.title(2, 5)})
        truth.append(blocks[-1]["text"])
        for _ in range(3):
            blocks.append({"kind": "paragraph", "text": text.paragraph(3, 6)})
            truth.append(blocks[-1]["text"])
        if section == 1:
            items = [text.sentence(5, 14) for _ in range(4)]
            blocks.append({"kind": "list", "items": items})
            truth += items
    return _document("pdfkit_report", truth, _PDFKIT,
                     {"name": "pdfkit_report", "blocks": blocks})


# --- pdfmake -------------------------------------------------------------------------

_PDFMAKE = r"""
const PdfPrinter = require('pdfmake');
const vfs = require('pdfmake/build/vfs_fonts');
const fs = require('fs');
const font = (file) => Buffer.from(vfs[file], 'base64');
const printer = new PdfPrinter({Roboto: {
  normal: font('Roboto-Regular.ttf'), bold: font('Roboto-Medium.ttf'),
  italics: font('Roboto-Italic.ttf'), bolditalics: font('Roboto-MediumItalic.ttf')}});
const content = data.blocks.map((block) => {
  if (block.kind === 'heading') return {text: block.text, style: 'heading'};
  if (block.kind === 'list') return {ol: block.items, margin: [0, 0, 0, 8]};
  if (block.kind === 'table') {
    return {table: {headerRows: 1, widths: ['*', 'auto', '*'],
                    body: [block.header.map((h) => ({text: h, bold: true}))].concat(block.rows)},
            margin: [0, 4, 0, 10]};
  }
  return {text: block.text, alignment: 'justify', margin: [0, 0, 0, 8]};
});
const definition = {
  pageSize: 'A4', pageMargins: [56, 64, 56, 56],
  info: {title: data.title, creationDate: new Date(Date.UTC(2020, 8, 13))},
  header: (page) => ({text: data.head, italics: true, fontSize: 9, margin: [56, 30, 56, 0]}),
  footer: (page, pages) => ({text: page + ' / ' + pages, alignment: 'center', fontSize: 9}),
  content: content,
  styles: {heading: {fontSize: 15, bold: true, margin: [0, 10, 0, 6]}},
  defaultStyle: {fontSize: 11},
};
const pdf = printer.createPdfKitDocument(definition);
pdf.pipe(fs.createWriteStream(data.name + '.pdf'));
pdf.end();
"""

_COMPOUNDS = ["second-hand", "well-known", "long-standing", "far-reaching", "hand-written",
              "north-west", "twenty-four", "self-evident"]


def _with_compounds(text, rng, count):
    """A paragraph with compound words put in between its words."""
    words = text.split()
    for compound in rng.sample(_COMPOUNDS, count):
        words.insert(rng.randint(1, len(words) - 1), compound)
    return " ".join(words)


def pdfmake_report():
    """A running head and page foot, headings, justified paragraphs with compound words,
    a numbered list and a table, over two pages."""
    text = TextSource(1202)
    blocks, truth = [], []

    def add(block, *lines):
        blocks.append(block)
        truth.extend(lines)

    for section in range(3):
        title = text.title(2, 5)
        add({"kind": "heading", "text": title}, title)
        for _ in range(2):
            paragraph = _with_compounds(text.paragraph(4, 6), text.random, 3)
            add({"kind": "paragraph", "text": paragraph}, paragraph)
        if section == 0:
            items = [text.sentence(5, 16) for _ in range(5)]
            add({"kind": "list", "items": items},
                *("%d. %s" % (i + 1, item) for i, item in enumerate(items)))
        if section == 1:
            header = [text.title(1, 1), "Count", "Remarks"]
            rows = [[text.title(1, 2), str(text.random.randint(2, 9999)), text.sentence(4, 12)]
                    for _ in range(5)]
            add({"kind": "table", "header": header, "rows": rows},
                " ".join(header), *(" ".join(row) for row in rows))
    return _document("pdfmake_report", truth, _PDFMAKE,
                     {"name": "pdfmake_report", "title": truth[0],
                      "head": "Annual Report of the Harbour Council", "blocks": blocks})


# --- jsPDF ---------------------------------------------------------------------------

_JSPDF = r"""
const { jsPDF } = require('jspdf');
const doc = new jsPDF({unit: 'pt', format: 'a4'});
doc.setCreationDate(new Date(Date.UTC(2020, 8, 13)));
const left = 72, width = 451;
let y = 90;
doc.setFont('helvetica', 'normal');
doc.setFontSize(11);
for (const line of data.sender) { doc.text(line, 523, y, {align: 'right'}); y += 14; }
y += 20;
for (const line of data.address) { doc.text(line, left, y); y += 14; }
y += 20;
doc.text(data.date, 523, y, {align: 'right'});
y += 34;
doc.text(data.salutation, left, y);
y += 22;
data.paragraphs.forEach((paragraph, i) => {
  const lines = doc.splitTextToSize(paragraph, width);
  if (i === 1) {
    doc.text(paragraph, left, y, {maxWidth: width, align: 'justify'});
  } else {
    doc.text(lines, left, y);
  }
  y += lines.length * 13.5 + 10;
});
y += 12;
for (const line of data.closing) { doc.text(line, left, y); y += 30; }
doc.save(data.name + '.pdf');
"""


def jspdf_letter():
    """A one-page letter: sender and date at the right, paragraphs wrapped by jsPDF (the
    second justified)."""
    text = TextSource(1203)
    data = {
        "name": "jspdf_letter",
        "sender": ["Harbour Council", "12 Lantern Street", "Northfield"],
        "address": ["Mrs Margaret Hollowell", "4 Orchard Lane", "Southmere"],
        "date": "14 March 2021",
        "salutation": "Dear Mrs Hollowell,",
        "paragraphs": [text.paragraph(3, 5) for _ in range(3)],
        "closing": ["Yours sincerely,", "Tobias Wren"],
    }
    truth = (data["sender"] + data["address"] + [data["date"], data["salutation"]]
             + data["paragraphs"] + data["closing"])
    return _document("jspdf_letter", truth, _JSPDF, data)


# --- pdf-lib -------------------------------------------------------------------------

_PDFLIB = r"""
const { PDFDocument, StandardFonts } = require('pdf-lib');
const fs = require('fs');
(async () => {
  const pdf = await PDFDocument.create();
  pdf.setCreationDate(new Date(Date.UTC(2020, 8, 13)));
  pdf.setModificationDate(new Date(Date.UTC(2020, 8, 13)));
  const page = pdf.addPage([595, 842]);
  const regular = await pdf.embedFont(StandardFonts.Helvetica);
  const bold = await pdf.embedFont(StandardFonts.HelveticaBold);
  const form = pdf.getForm();
  page.drawText(data.title, {x: 60, y: 770, size: 17, font: bold});
  let y = 740;
  for (const line of data.introduction) {
    page.drawText(line, {x: 60, y: y, size: 10.5, font: regular}); y -= 14;
  }
  y -= 20;
  data.fields.forEach((field, i) => {
    const height = field.multiline ? 64 : 22;
    page.drawText(field.label, {x: 60, y: y - 15, size: 11, font: regular});
    const box = form.createTextField('field' + i);
    if (field.multiline) box.enableMultiline();
    box.setText(field.value);
    box.addToPage(page, {x: 190, y: y - height, width: 340, height: height, font: regular});
    box.setFontSize(11);
    y -= height + 14;
  });
  form.updateFieldAppearances(regular);
  fs.writeFileSync(data.name + '.pdf', await pdf.save());
})().catch((error) => { console.error(error); process.exit(1); });
"""


def _wrap(text, width):
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = (line + " " + word).strip()
    return lines + [line]


def pdflib_form():
    """A form made and filled in by pdf-lib: labels drawn on the page, the values in
    text fields (one of several lines)."""
    text = TextSource(1204)
    introduction = text.paragraph(2, 2)
    fields = [
        {"label": "Surname", "value": "Hollowell"},
        {"label": "Given names", "value": "Margaret Ada"},
        {"label": "Street", "value": "4 Orchard Lane"},
        {"label": "Town", "value": "Southmere"},
        {"label": "Postcode", "value": "SM4 7QT"},
        {"label": "Date of arrival", "value": "14 March 2021"},
        {"label": "Occupation", "value": "Lighthouse keeper"},
        {"label": "Remarks", "value": text.sentence(12, 16), "multiline": True},
    ]
    truth = ["Application for a Harbour Licence", introduction]
    truth += ["%s %s" % (f["label"], f["value"]) for f in fields]
    data = {"name": "pdflib_form", "title": truth[0],
            "introduction": _wrap(introduction, 88), "fields": fields}
    return _document("pdflib_form", truth, _PDFLIB, data)


ALL = [pdfkit_report, pdfmake_report, jspdf_letter, pdflib_form]
