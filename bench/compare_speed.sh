#!/usr/bin/env bash
# Compares the speed and memory of quillmere-convert with `pdftotext -raw` and
# `mutool draw -F txt`, each writing its output to disk as a user would, and prints
# Markdown tables on standard output (progress goes to standard error).
#
#   bench/compare_speed.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-bench) holds bin/quillmere-convert and bin/quillmere-reader;
# RUNS (default 5) is the number of measured runs of every tool on every input.
#
# 1. Books: the synthetic text book of make_book_pdf.py and the typeset LaTeX book of
#    realistic/make_latex_book.sh, each at three sizes ten times apart. Tools:
#    quillmere-convert with --readers 1, 2 and 4 and without options, pdftotext -raw,
#    mutool draw -F txt. For each: median wall time, median CPU time (user plus system
#    of the whole process tree) and the largest peak of the summed resident memory of
#    all its processes (process_tree_sampler.py, every 5 ms); then the wall time and
#    peak memory against pdftotext -raw, and how the wall time grows with the pages.
#    Then each tool's wall and CPU time against mutool draw -F txt's.
# 2. Short documents, each converted by a command of its own as a user converts a file:
#    the realistic corpus's documents of the producers in QUILLMERE_BENCH_SHORT_PRODUCERS
#    (realistic/make_corpus.sh; one to three pages each) and the LaTeX book at 14 and 55
#    pages. Tools: quillmere-convert without options, pdftotext -raw, mutool draw -F txt;
#    the sum over the documents of each one's median wall and CPU time, against mutool's
#    and pdftotext's. Then one one-page PDF converted alone by each tool.
# 3. Batch: many one-page PDFs (make_page_pdfs.py) converted by quillmere-convert -j 1,
#    -j 2 and without options, against a shell loop running pdftotext -raw once per file.
#
# An option the converter does not offer (its --help does not name it) is left out and
# its rows are marked "(option not available)". Tools are run in turn, one run each
# (A B C A B C ...), so that a change in the machine's load hits them alike; every run
# starts with an empty output folder. File-system caches are not dropped: each input is
# read once before it is measured, and the smallest input of each kind gets an
# unmeasured warm-up round.
#
# Environment:
#   QUILLMERE_BENCH_CACHE        folder for the generated PDFs, kept between runs
#                                (default ${TMPDIR:-/tmp}/quillmere-bench-cache); the
#                                names carry a hash of the generators, so an edited
#                                generator writes new files
#   QUILLMERE_BENCH_TEXT_PAGES   sizes of the synthetic book (default "100 1000 10000")
#   QUILLMERE_BENCH_LATEX_PAGES  sizes of the LaTeX book (default "30 300 3000"; the
#                                3000-page book takes about a minute to typeset)
#   QUILLMERE_BENCH_BATCH_FILES  number of one-page PDFs (default 100)
#   QUILLMERE_BENCH_SHORT_PRODUCERS  producers of the short documents, as make_corpus.sh
#                                names them (default "tex dvips groff a2ps": TeX Live,
#                                groff and a2ps only; "" leaves the corpus out)
#
# Missing Debian packages (poppler-utils, mupdf-tools, python3, TeX Live) are installed
# with apt-get. At the default settings the whole benchmark takes some 15 minutes on two
# cores, most of it on the largest books, and about a minute more to typeset the books
# when they are not in the cache yet.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [[ $# -gt 2 || ${1:-} == -h || ${1:-} == --help ]]; then
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
fi
build=${1:-build-bench}
runs=${2:-5}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive whole number" >&2; exit 2; }
cache=${QUILLMERE_BENCH_CACHE:-${TMPDIR:-/tmp}/quillmere-bench-cache}
read -ra text_sizes <<< "${QUILLMERE_BENCH_TEXT_PAGES:-100 1000 10000}"
read -ra latex_sizes <<< "${QUILLMERE_BENCH_LATEX_PAGES:-30 300 3000}"
batch_files=${QUILLMERE_BENCH_BATCH_FILES:-100}
read -ra short_producers <<< "${QUILLMERE_BENCH_SHORT_PRODUCERS-tex dvips groff a2ps}"
for n in "${text_sizes[@]}" "${latex_sizes[@]}" "$batch_files"; do
    [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "not a positive page or file count: $n" >&2; exit 2; }
done

# shellcheck source=realistic/install_packages.sh
source "$here/realistic/install_packages.sh"
install_missing poppler-utils mupdf-tools python3

convert="$build/bin/quillmere-convert"
[[ -x "$convert" && -x "$build/bin/quillmere-reader" ]] ||
    { echo "no $convert or $build/bin/quillmere-reader: build first" >&2; exit 1; }
# The interpreter itself rather than any launcher script in front of it, which would
# add its start-up to every run.
python=$(python3 -c 'import sys; print(sys.executable)')
sampler="$here/process_tree_sampler.py"

started=$SECONDS
mkdir -p "$cache"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT
out="$work/out"

# Options the converter offers. (Its help is read whole first: grep -q would stop
# reading early and could make the converter fail on a closed pipe.)
help_text=$("$convert" --help)
has_readers=0
has_jobs=0
grep -q -- '--readers' <<< "$help_text" && has_readers=1
grep -qE -- '(^|[[:space:],])-j([[:space:],=]|$)' <<< "$help_text" && has_jobs=1

progress() { echo "$*" >&2; }

# --- Inputs ------------------------------------------------------------------------

# A short hash of the given files, naming what they generate.
generator_key() { cat "$@" | sha256sum | cut -c1-12; }

# Writes the PDF at path PATH by running COMMAND... with the path as its last argument,
# unless the cache already holds it; a run that fails leaves nothing behind.
cached_pdf() { # PATH COMMAND...
    local path=$1
    shift
    [[ -s $path ]] && return 0
    local partial
    partial="$(dirname "$path")/.partial-$$-$(basename "$path")"
    "$@" "$partial"
    mv "$partial" "$path"
}

page_count() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }
mebibytes() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }

# --- Tools -------------------------------------------------------------------------

# Sets cmd to the command line of tool KEY converting PDF into the folder $out.
tool_command() { # KEY PDF
    local key=$1 pdf=$2 name
    name=$(basename "$pdf" .pdf)
    case $key in
        readers-*)
            cmd=("$convert")
            [[ $has_readers -eq 1 ]] && cmd+=(--readers "${key#readers-}")
            cmd+=(-o "$out" -- "$pdf") ;;
        quillmere) cmd=("$convert" -o "$out" -- "$pdf") ;;
        pdftotext) cmd=(pdftotext -raw "$pdf" "$out/$name.txt") ;;
        mutool) cmd=(mutool draw -q -F txt -o "$out/$name.txt" "$pdf") ;;
        *) echo "unknown tool $key" >&2; exit 1 ;;
    esac
}

# Sets cmd to the command line of batch tool KEY converting the files FILE... into $out.
batch_command() { # KEY FILE...
    local key=$1
    shift
    case $key in
        jobs-*)
            cmd=("$convert")
            [[ $has_jobs -eq 1 ]] && cmd+=(-j "${key#jobs-}")
            cmd+=(-o "$out" -- "$@") ;;
        quillmere) cmd=("$convert" -o "$out" -- "$@") ;;
        pdftotext-loop)
            # The loop's variables belong to the inner shell.
            # shellcheck disable=SC2016
            cmd=(bash -c 'out=$1; shift; for f; do n=${f##*/}; pdftotext -raw "$f" "$out/${n%.*}.txt" || exit; done'
                 pdftotext-loop "$out" "$@") ;;
        *) echo "unknown tool $key" >&2; exit 1 ;;
    esac
}

label() { # KEY
    case $1 in
        readers-*)
            printf 'quillmere-convert --readers %s' "${1#readers-}"
            [[ $has_readers -eq 1 ]] || printf ' (option not available)' ;;
        jobs-*)
            printf 'quillmere-convert -j %s' "${1#jobs-}"
            [[ $has_jobs -eq 1 ]] || printf ' (option not available)' ;;
        quillmere) printf 'quillmere-convert (no option)' ;;
        pdftotext) printf 'pdftotext -raw' ;;
        pdftotext-loop) printf 'pdftotext -raw, one process per file' ;;
        mutool) printf 'mutool draw -F txt' ;;
    esac
}

# Runs cmd once from an empty output folder under the sampler and appends "wall cpu
# peak" to RESULTS (or to nothing when RESULTS is empty). Stops the benchmark when the
# tool fails or writes less than EXPECTED files.
measure() { # RESULTS EXPECTED
    local results=$1 expected=$2 written
    rm -rf "$out"
    mkdir "$out"
    if ! "$python" "$sampler" --output "$work/report" -- "${cmd[@]}" >"$work/log" 2>&1; then
        echo "failed: ${cmd[*]:0:6}..." >&2
        tail -n 20 "$work/log" >&2
        exit 1
    fi
    written=$(find "$out" -type f -size +0 | wc -l)
    if [[ $written -lt $expected ]]; then
        echo "${cmd[0]} wrote $written of $expected files" >&2
        exit 1
    fi
    [[ -z $results ]] && return 0
    awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
           print v["wall_s"], v["cpu_s"], v["peak_rss_mib"] }' "$work/report" >> "$results"
}

# Statistics of a column of a results file.
median() { # FILE COLUMN
    cut -d' ' -f"$2" "$1" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
maximum() { cut -d' ' -f"$2" "$1" | sort -g | tail -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }'; }

# --- Books -------------------------------------------------------------------------

book_tools=(readers-1 readers-2 readers-4 quillmere pdftotext mutool)

# Measures every book tool on the books PDF... (smallest first) and prints the tables.
book_section() { # TITLE PDF...
    local title=$1
    shift
    local pdfs=("$@") pages=() pdf key run i
    for pdf in "${pdfs[@]}"; do pages+=("$(page_count "$pdf")"); done

    # Warm-up round on the smallest book, not measured.
    for key in "${book_tools[@]}"; do
        tool_command "$key" "${pdfs[0]}"
        measure "" 1
    done
    for i in "${!pdfs[@]}"; do
        pdf=${pdfs[$i]}
        cat "$pdf" > /dev/null
        for ((run = 1; run <= runs; run++)); do
            progress "$title, ${pages[$i]} pages: run $run of $runs"
            for key in "${book_tools[@]}"; do
                tool_command "$key" "$pdf"
                measure "$work/result-$i-$key" 1
            done
        done
    done

    echo "## $title"
    echo
    echo "| pages | input MiB | tool | wall s | CPU s | peak MiB, all processes |"
    echo "|---:|---:|---|---:|---:|---:|"
    for i in "${!pdfs[@]}"; do
        for key in "${book_tools[@]}"; do
            printf '| %s | %s | %s | %.3f | %.3f | %.1f |\n' "${pages[$i]}" "$(mebibytes "${pdfs[$i]}")" \
                "$(label "$key")" "$(median "$work/result-$i-$key" 1)" \
                "$(median "$work/result-$i-$key" 2)" "$(maximum "$work/result-$i-$key" 3)"
        done
    done
    echo

    local header rule
    header="| tool |"
    rule="|---|"
    for i in "${!pdfs[@]}"; do header+=" ${pages[$i]} pages |"; rule+="---:|"; done
    # Each tool against pdftotext -raw on every book: STATISTIC (median or maximum) of the
    # results' FIELD (1 wall time, 3 peak memory).
    against_pdftotext() { # TITLE STATISTIC FIELD
        echo "$1"
        echo
        echo "$header"
        echo "$rule"
        for key in "${book_tools[@]}"; do
            printf '| %s |' "$(label "$key")"
            for i in "${!pdfs[@]}"; do
                printf ' %s x |' "$(ratio "$("$2" "$work/result-$i-$key" "$3")" \
                    "$("$2" "$work/result-$i-pdftotext" "$3")")"
            done
            echo
        done
        echo
    }
    against_pdftotext "Wall time against pdftotext -raw (median against median):" median 1
    against_pdftotext "Peak memory against pdftotext -raw:" maximum 3
    echo "Wall and CPU time against mutool draw -F txt (median against median):"
    echo
    header="| tool |"
    rule="|---|"
    for i in "${!pdfs[@]}"; do header+=" ${pages[$i]} pages, wall | CPU |"; rule+="---:|---:|"; done
    echo "$header"
    echo "$rule"
    for key in "${book_tools[@]}"; do
        [[ $key == mutool ]] && continue
        printf '| %s |' "$(label "$key")"
        for i in "${!pdfs[@]}"; do
            printf ' %s x | %s x |' \
                "$(ratio "$(median "$work/result-$i-$key" 1)" "$(median "$work/result-$i-mutool" 1)")" \
                "$(ratio "$(median "$work/result-$i-$key" 2)" "$(median "$work/result-$i-mutool" 2)")"
        done
        echo
    done
    echo
    if [[ ${#pdfs[@]} -gt 1 ]]; then
        echo "Growth of the wall time with the pages (median on the larger book against the smaller):"
        echo
        header="| tool |"
        rule="|---|"
        for ((i = 1; i < ${#pdfs[@]}; i++)); do
            header+=" ${pages[$i]} / ${pages[$i - 1]} pages |"
            rule+="---:|"
        done
        echo "$header"
        echo "$rule"
        for key in "${book_tools[@]}"; do
            printf '| %s |' "$(label "$key")"
            for ((i = 1; i < ${#pdfs[@]}; i++)); do
                printf ' %s x |' "$(ratio "$(median "$work/result-$i-$key" 1)" "$(median "$work/result-$((i - 1))-$key" 1)")"
            done
            echo
        done
        echo
    fi
    rm -f "$work"/result-*
}

# --- Short documents ---------------------------------------------------------------

short_tools=(quillmere pdftotext mutool)

# Sum over the results files FILE... of the median of their COLUMN.
sum_of_medians() { # COLUMN FILE...
    local column=$1 file total=0
    shift
    for file; do total=$(awk -v t="$total" -v m="$(median "$file" "$column")" 'BEGIN { print t + m }'); done
    echo "$total"
}

short_section() { # ONE_PAGE_PDF SHORT_PDF...
    local one=$1
    shift
    local pdfs=("$@") pdf key run i pages=0
    for pdf in "${pdfs[@]}"; do pages=$((pages + $(page_count "$pdf"))); done
    cat "${pdfs[@]}" "$one" > /dev/null
    for key in "${short_tools[@]}"; do
        tool_command "$key" "$one"
        measure "" 1
    done
    for ((run = 1; run <= runs; run++)); do
        progress "short documents: run $run of $runs"
        for key in "${short_tools[@]}"; do
            for i in "${!pdfs[@]}"; do
                tool_command "$key" "${pdfs[$i]}"
                measure "$work/result-$key-$i" 1
            done
            tool_command "$key" "$one"
            measure "$work/result-one-$key" 1
        done
    done

    echo "## Short documents: ${#pdfs[@]} documents of $pages pages, one command each"
    echo
    echo "| tool | wall s | CPU s | wall against mutool | CPU against mutool | wall against pdftotext -raw |"
    echo "|---|---:|---:|---:|---:|---:|"
    local -A wall cpu
    for key in "${short_tools[@]}"; do
        local files=()
        for i in "${!pdfs[@]}"; do files+=("$work/result-$key-$i"); done
        wall[$key]=$(sum_of_medians 1 "${files[@]}")
        cpu[$key]=$(sum_of_medians 2 "${files[@]}")
    done
    for key in "${short_tools[@]}"; do
        printf '| %s | %.3f | %.3f | %s x | %s x | %s x |\n' "$(label "$key")" "${wall[$key]}" "${cpu[$key]}" \
            "$(ratio "${wall[$key]}" "${wall[mutool]}")" "$(ratio "${cpu[$key]}" "${cpu[mutool]}")" \
            "$(ratio "${wall[$key]}" "${wall[pdftotext]}")"
    done
    echo
    echo "One one-page PDF, converted alone:"
    echo
    echo "| tool | wall ms | CPU ms | wall against pdftotext -raw |"
    echo "|---|---:|---:|---:|"
    for key in "${short_tools[@]}"; do
        printf '| %s | %.1f | %.1f | %s x |\n' "$(label "$key")" \
            "$(awk -v v="$(median "$work/result-one-$key" 1)" 'BEGIN { print v * 1000 }')" \
            "$(awk -v v="$(median "$work/result-one-$key" 2)" 'BEGIN { print v * 1000 }')" \
            "$(ratio "$(median "$work/result-one-$key" 1)" "$(median "$work/result-one-pdftotext" 1)")"
    done
    echo
    rm -f "$work"/result-*
}

# --- Batch -------------------------------------------------------------------------

batch_tools=(jobs-1 jobs-2 quillmere pdftotext-loop)

batch_section() { # FOLDER
    local files key run
    files=("$1"/*.pdf)
    cat "${files[@]}" > /dev/null
    for key in "${batch_tools[@]}"; do
        batch_command "$key" "${files[@]}"
        measure "" "${#files[@]}"
    done
    for ((run = 1; run <= runs; run++)); do
        progress "batch of ${#files[@]} files: run $run of $runs"
        for key in "${batch_tools[@]}"; do
            batch_command "$key" "${files[@]}"
            measure "$work/result-$key" "${#files[@]}"
        done
    done

    echo "## Batch: ${#files[@]} one-page PDFs"
    echo
    echo "| tool | wall s | CPU s | peak MiB, all processes | wall against the pdftotext loop |"
    echo "|---|---:|---:|---:|---:|"
    for key in "${batch_tools[@]}"; do
        printf '| %s | %.3f | %.3f | %.1f | %s x |\n' "$(label "$key")" \
            "$(median "$work/result-$key" 1)" "$(median "$work/result-$key" 2)" \
            "$(maximum "$work/result-$key" 3)" \
            "$(ratio "$(median "$work/result-$key" 1)" "$(median "$work/result-pdftotext-loop" 1)")"
    done
    echo
    rm -f "$work"/result-*
}

# --- Main --------------------------------------------------------------------------

progress "Generating the PDFs in $cache (kept for the next run)..."
text_key=$(generator_key "$here/make_book_pdf.py" "$here/pdf_writer.py")
text_pdfs=()
for pages in "${text_sizes[@]}"; do
    text_pdfs+=("$cache/text-book-$text_key-$pages.pdf")
    cached_pdf "${text_pdfs[-1]}" "$python" "$here/make_book_pdf.py" "$pages"
done
latex_key=$(generator_key "$here/realistic/make_latex_book.sh" "$here"/realistic/*.py)
latex_pdfs=()
typeset_start=$SECONDS
for pages in "${latex_sizes[@]}"; do
    latex_pdfs+=("$cache/latex-book-$latex_key-$pages.pdf")
    cached_pdf "${latex_pdfs[-1]}" "$here/realistic/make_latex_book.sh" "$pages"
done
typeset_seconds=$((SECONDS - typeset_start))
pages_key=$(generator_key "$here/make_page_pdfs.py" "$here/make_book_pdf.py" "$here/pdf_writer.py")
batch_dir="$cache/one-page-$pages_key-$batch_files"
if [[ ! -d $batch_dir ]]; then
    "$python" "$here/make_page_pdfs.py" "$batch_files" "$batch_dir.partial-$$"
    mv "$batch_dir.partial-$$" "$batch_dir"
fi

short_pdfs=()
for pages in 14 55; do
    short_pdfs+=("$cache/latex-book-$latex_key-$pages.pdf")
    cached_pdf "${short_pdfs[-1]}" "$here/realistic/make_latex_book.sh" "$pages"
done
if [[ ${#short_producers[@]} -gt 0 ]]; then
    corpus_key=$(generator_key "$here"/realistic/*.py "$here"/realistic/*.sh)
    corpus_dir="$cache/short-corpus-$corpus_key-$(printf '%s-' "${short_producers[@]}")"
    if [[ ! -f $corpus_dir/corpus.list ]]; then
        rm -rf "$corpus_dir"
        "$here/realistic/make_corpus.sh" "$corpus_dir" "${short_producers[@]}" >&2
    fi
    while read -r name; do short_pdfs+=("$corpus_dir/$name.pdf"); done < "$corpus_dir/corpus.list"
fi

yes_no() { if [[ $1 -eq 1 ]]; then echo available; else echo "not available (rows run without it)"; fi; }
echo "# Conversion speed: quillmere-convert, pdftotext -raw, mutool draw -F txt"
echo
echo "- Machine: $(nproc) cores ($(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)), load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo "- Runs: $runs measured runs per tool and input, tools in turn run by run, after a warm-up round on the smallest input of each kind; medians of wall and CPU time, largest peak memory"
echo "- CPU time: user plus system time of all processes of the run; peak memory: the largest sum of the resident memory of all its processes, sampled every 5 ms"
echo "- Converter: $convert, $("$convert" --version | head -n 1); --readers $(yes_no "$has_readers"); -j $(yes_no "$has_jobs")"
echo "- $(pdftotext -v 2>&1 | head -n 1); $(mutool -v 2>&1 | head -n 1)"
echo

book_section "Synthetic text book (make_book_pdf.py)" "${text_pdfs[@]}"
book_section "LaTeX book (realistic/make_latex_book.sh)" "${latex_pdfs[@]}"
one_page_pdfs=("$batch_dir"/*.pdf)
short_section "${one_page_pdfs[0]}" "${short_pdfs[@]}"
batch_section "$batch_dir"

echo "Whole benchmark: $((SECONDS - started)) s, of which $typeset_seconds s typesetting;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end."
