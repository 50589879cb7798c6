"""Documents made by FPDF, the PHP library (Debian's php-fpdf), run with php-cli (names
fpdf_*), each with its known text.

FPDF sets text in the PDF's standard fonts (Helvetica, Times; not embedded) as it does
by default. fpdf_statement has a running head and a foot "Page N/M" drawn by the page's
Header() and Footer() (not part of the known text), a title, paragraphs justified by
MultiCell, and a table of cells with borders and a shaded header row (a row's cells
joined by spaces).
"""

import json

import printed
from text_source import TextSource

_SCRIPT = r"""<?php
require('fpdf.php');
$data = json_decode(<<<'JSON'
%s
JSON, true);

class Statement extends FPDF
{
    public $head = '';

    function Header()
    {
        $this->SetFont('Helvetica', 'I', 9);
        $this->Cell(0, 8, $this->head, 'B', 1, 'L');
        $this->Ln(6);
    }

    function Footer()
    {
        $this->SetY(-15);
        $this->SetFont('Helvetica', '', 9);
        $this->Cell(0, 10, 'Page ' . $this->PageNo() . '/{nb}', 0, 0, 'C');
    }
}

$pdf = new Statement();
$pdf->head = $data['head'];
$pdf->AliasNbPages();
$pdf->AddPage();
$pdf->SetFont('Helvetica', 'B', 16);
$pdf->Cell(0, 10, $data['title'], 0, 1);
$pdf->Ln(2);
foreach ($data['blocks'] as $block) {
    if ($block['kind'] == 'heading') {
        $pdf->Ln(3);
        $pdf->SetFont('Helvetica', 'B', 12);
        $pdf->Cell(0, 8, $block['text'], 0, 1);
    } elseif ($block['kind'] == 'table') {
        $widths = array(50, 30, 35, 75);
        $pdf->SetFont('Helvetica', 'B', 10);
        $pdf->SetFillColor(220, 220, 220);
        foreach ($block['header'] as $i => $cell) {
            $pdf->Cell($widths[$i], 7, $cell, 1, 0, 'C', true);
        }
        $pdf->Ln();
        $pdf->SetFont('Helvetica', '', 10);
        foreach ($block['rows'] as $row) {
            foreach ($row as $i => $cell) {
                $pdf->Cell($widths[$i], 6, $cell, 'LR', 0, ($i == 1 || $i == 2) ? 'R' : 'L');
            }
            $pdf->Ln();
        }
        $pdf->Cell(array_sum($widths), 0, '', 'T', 1);
        $pdf->Ln(4);
    } else {
        $pdf->SetFont('Times', '', 11);
        $pdf->MultiCell(0, 5.5, $block['text'], 0, 'J');
        $pdf->Ln(2);
    }
}
$pdf->Output('F', $data['name'] . '.pdf');
"""


def _make(work, name):
    printed.run(["php", "-d", "include_path=.:/usr/share/php:/usr/share/php/fpdf",
                 name + ".php"], work, program="php")


def _short_title(text, length):
    """A title of one or two words that fits a cell of the table."""
    while True:
        title = text.title(1, 2)
        if len(title) <= length:
            return title


def statement():
    """A title, headed sections of justified prose and a bordered table, on two pages."""
    text = TextSource(2001)
    title = "Annual Statement of the Harbour Works"
    blocks, truth = [], [title]
    for section in range(3):
        blocks.append({"kind": "heading", "text": text.title(2, 5)})
        truth.append(blocks[-1]["text"])
        for _ in range(2):
            blocks.append({"kind": "paragraph", "text": text.paragraph(3, 6)})
            truth.append(blocks[-1]["text"])
        if section == 1:
            header = ["Vessel", "Tonnes", "Dues", "Port of call"]
            rows = []
            for _ in range(10):
                rows.append([_short_title(text, 24), str(text.random.randint(10, 990)),
                             "%d.%02d" % (text.random.randint(10, 9999), text.random.randint(0, 99)),
                             _short_title(text, 34)])
            blocks.append({"kind": "table", "header": header, "rows": rows})
            truth.append(" ".join(header))
            truth += [" ".join(row) for row in rows]
    data = {"name": "fpdf_statement", "title": title,
            "head": "Harbour Council of Northfield", "blocks": blocks}
    script = _SCRIPT % json.dumps(data, indent=1)
    return printed.Document("fpdf_statement", truth, {"fpdf_statement.php": script}, _make)


ALL = [statement]
