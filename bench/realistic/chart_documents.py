"""Charts drawn by matplotlib (names mpl_*) and by gnuplot's pdfcairo terminal (names
gnuplot_*), each with its known text.

Every chart is a figure of its own page with a title, a legend, two axes with labels and
tick labels, set explicitly so that the known text is known. A chart has no reading order
of its own; the known text follows this rule:
- the title;
- the legend's entries, one a line, in the legend's order;
- the vertical axis: its label, then its tick labels on one line, lowest value first;
- the horizontal axis: its tick labels on one line, left to right, then its label.
matplotlib runs as Debian's python3-matplotlib (/usr/bin/python3) with its defaults:
DejaVu Sans in Type 3 fonts. gnuplot uses its default font (Sans, through fontconfig).
"""

import json

import printed
from text_source import TextSource

_MATPLOTLIB = r"""
import json
import matplotlib
matplotlib.use("pdf")
import matplotlib.pyplot as plt

chart = json.loads(CHART)
figure, axes = plt.subplots(figsize=(8, 5.5))
if chart["kind"] == "line":
    for series in chart["series"]:
        axes.plot(chart["x"], series["values"], marker="o", label=series["label"])
    axes.set_xticks(chart["xticks"])
    axes.set_xticklabels(chart["xticklabels"])
else:
    width = 0.8 / len(chart["series"])
    for i, series in enumerate(chart["series"]):
        axes.bar([x + (i - (len(chart["series"]) - 1) / 2) * width for x in range(len(chart["x"]))],
                 series["values"], width, label=series["label"])
    axes.set_xticks(range(len(chart["x"])))
    axes.set_xticklabels(chart["xticklabels"])
axes.set_yticks(chart["yticks"])
axes.set_yticklabels(chart["yticklabels"])
axes.set_ylim(chart["yticks"][0], chart["yticks"][-1])
axes.set_title(chart["title"])
axes.set_xlabel(chart["xlabel"])
axes.set_ylabel(chart["ylabel"])
axes.legend(loc="upper left")
figure.savefig(chart["name"] + ".pdf", metadata={"CreationDate": None})
"""

_GNUPLOT = """set terminal pdfcairo size 8in,5.5in
set output "{name}.pdf"
set title "{title}"
set xlabel "{xlabel}"
set ylabel "{ylabel}"
set key top left box
set xtics ({xtics})
set ytics ({ytics})
set yrange [{ymin}:{ymax}]
set xrange [{xmin}:{xmax}]
set grid
plot {plots}
"""


def _truth(chart):
    return ([chart["title"]] + [s["label"] for s in chart["series"]]
            + [chart["ylabel"], " ".join(chart["yticklabels"]),
               " ".join(chart["xticklabels"]), chart["xlabel"]])


def _line_chart(name, seed):
    """Two series over the years 2000 to 2020, counted from 0 to 100."""
    text = TextSource(seed)
    rng = text.random
    years = list(range(2000, 2021, 2))
    series = [{"label": "%s %s" % (text.title(1, 1), text.title(1, 1)),
               "values": [rng.randint(10, 90) for _ in years]} for _ in range(2)]
    return {"name": name, "kind": "line", "title": text.title(3, 5), "x": years,
            "series": series, "xticks": list(range(2000, 2021, 5)),
            "xticklabels": [str(y) for y in range(2000, 2021, 5)],
            "yticks": list(range(0, 101, 20)),
            "yticklabels": [str(v) for v in range(0, 101, 20)],
            "xlabel": "Year of the record", "ylabel": "Ships in the harbour"}


def _make_matplotlib(work, name):
    printed.run(["/usr/bin/python3", name + ".py"], work, program="matplotlib")


def _matplotlib(chart):
    script = "CHART = %r\n%s" % (json.dumps(chart), _MATPLOTLIB)
    return printed.Document(chart["name"], _truth(chart), {chart["name"] + ".py": script},
                            _make_matplotlib)


def mpl_line_chart():
    return _matplotlib(_line_chart("mpl_line_chart", 1301))


def mpl_bar_chart():
    """Bars of three series over five named months."""
    text = TextSource(1302)
    rng = text.random
    months = ["January", "February", "March", "April", "May"]
    series = [{"label": text.title(1, 1), "values": [rng.randint(5, 55) for _ in months]}
              for _ in range(3)]
    return _matplotlib({"name": "mpl_bar_chart", "kind": "bar", "title": text.title(3, 5),
                        "x": months, "series": series, "xticklabels": months,
                        "yticks": list(range(0, 61, 10)),
                        "yticklabels": [str(v) for v in range(0, 61, 10)],
                        "xlabel": "Month of the season", "ylabel": "Tonnes of cargo"})


def _make_gnuplot(work, name):
    printed.run(["gnuplot", name + ".gp"], work, program="gnuplot")


def gnuplot_line_chart():
    chart = _line_chart("gnuplot_line_chart", 1303)
    data = "\n\n\n".join(
        "\n".join("%d %d" % pair for pair in zip(chart["x"], s["values"]))
        for s in chart["series"]) + "\n"
    plots = ", ".join('"{0}.dat" index {1} with linespoints title "{2}"'.format(
        chart["name"], i, s["label"]) for i, s in enumerate(chart["series"]))
    script = _GNUPLOT.format(
        name=chart["name"], title=chart["title"], xlabel=chart["xlabel"],
        ylabel=chart["ylabel"],
        xtics=", ".join('"%s" %d' % (label, x)
                        for label, x in zip(chart["xticklabels"], chart["xticks"])),
        ytics=", ".join('"%s" %d' % (label, y)
                        for label, y in zip(chart["yticklabels"], chart["yticks"])),
        ymin=chart["yticks"][0], ymax=chart["yticks"][-1], xmin=chart["xticks"][0],
        xmax=chart["xticks"][-1], plots=plots)
    return printed.Document(chart["name"], _truth(chart),
                            {chart["name"] + ".gp": script, chart["name"] + ".dat": data},
                            _make_gnuplot)


ALL = [mpl_line_chart, mpl_bar_chart, gnuplot_line_chart]
