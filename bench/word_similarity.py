#!/usr/bin/env python3
"""Scores extracted text against the known text of a document, word by word.

usage: bench/word_similarity.py TRUTH.txt OUTPUT.txt [--details]

Prints the similarity with four decimals; with --details also the counts of joined
words, split words and line-end hyphen splits, with a few examples of each.

As a module: score(truth, output) takes the two texts and returns a dict with the keys
similarity, similarity_hyphens_read, joined, split, joined_words, split_words,
hyphen_splits, hyphen_split_words, lcs, truth_words and output_words.

Definitions:
- Both texts are normalised: Unicode NFKC, soft hyphens (U+00AD) removed, runs of
  three or more full stops (dot leaders, also when spaced: ". . . .") replaced by a
  space, and all white space collapsed.
- Words are split at white space, except that every Chinese or Japanese character
  (CJK ideographs, Hiragana, Katakana, CJK punctuation, full-width forms) is a word of
  its own.
- Similarity is the length of the longest common subsequence (LCS) of the two word
  lists divided by the length of the longer list, 1.0 when both are empty. The LCS is
  exact: bit-parallel rows (Allison-Dix, Hyyrö) over Python integers, inside
  Hirschberg's divide and conquer so that the alignment itself comes out too.
- A joined word is an output word outside the LCS that equals two or more neighbouring
  truth words glued together ("TheFirst" for "The First"), at least one of which is
  outside the LCS, near the place where the alignment puts the output word.
- A split word is the converse: two or more neighbouring output words that glue to a
  truth word outside the LCS ("wa ter" for "water").
- A line-end hyphen split is a split whose first piece ends in a hyphen that the truth
  word lacks ("hyphen- ation" for "hyphenation"); it is counted apart, not as a split.
- The similarity with hyphen splits read (similarity_hyphens_read) counts every line-end
  hyphen split as the one truth word it stands for: each adds one to the LCS, and its
  pieces count as one output word. It shows what a text would score if line-end hyphens,
  which a line-per-paragraph reading keeps, were not counted.
"""

import itertools
import re
import sys
import unicodedata

# Longest run of neighbouring words that may make up one joined or split word.
MAX_PIECES = 5
# How many examples of each kind the details show.
EXAMPLES = 10
# Subproblems with at most this many cells are aligned by the plain dynamic programme.
_SMALL_TABLE = 2500

_DOT_LEADER = re.compile(r"\.(?: ?\.){2,}")
_WHITE_SPACE = re.compile(r"\s+")

# Characters that count as a word each: Chinese and Japanese script.
_CJK_RANGES = (
    "\u3000-\u303f"  # CJK symbols and punctuation
    "\u3040-\u309f"  # Hiragana
    "\u30a0-\u30ff"  # Katakana
    "\u31f0-\u31ff"  # Katakana phonetic extensions
    "\u3400-\u4dbf"  # CJK unified ideographs extension A
    "\u4e00-\u9fff"  # CJK unified ideographs
    "\uf900-\ufaff"  # CJK compatibility ideographs
    "\uff00-\uffef"  # half-width and full-width forms
    "\U00020000-\U0003134f"  # CJK unified ideographs extensions B to G
)
# A word: one CJK character, or a run of other characters up to white space or CJK.
_WORD = re.compile("[%s]|[^\\s%s]+" % (_CJK_RANGES, _CJK_RANGES))


def normalise(text):
    """NFKC, no soft hyphens, no dot leaders, white space collapsed to single spaces."""
    text = unicodedata.normalize("NFKC", text).replace("\u00ad", "")
    text = _WHITE_SPACE.sub(" ", text)
    text = _DOT_LEADER.sub(" ", text)
    return _WHITE_SPACE.sub(" ", text).strip()


def words(text):
    """The word list of a text, after normalise()."""
    return _WORD.findall(normalise(text))


# --- Longest common subsequence ------------------------------------------------------


def _lcs_row(a, b):
    """Returns row[i] = LCS length of a[:i] and b, for i = 0 .. len(a).

    Bit-parallel: bit i of v is 1 while a[i] is still unmatched in the current column;
    each word of b updates all of them at once with a few big-integer operations.
    """
    m = len(a)
    # One bit mask per distinct word: bit i set where a[i] is that word. Long rows build
    # them in a byte array each, since growing a long integer one bit at a time costs
    # time quadratic in the row's length; short rows shift bits in, which is quicker.
    masks = {}
    if m <= 4096:
        for i, w in enumerate(a):
            masks[w] = masks.get(w, 0) | (1 << i)
    else:
        positions = {}
        for i, w in enumerate(a):
            positions.setdefault(w, []).append(i)
        size = m // 8 + 1
        for w, where in positions.items():
            buffer = bytearray(size)
            for i in where:
                buffer[i >> 3] |= 1 << (i & 7)
            masks[w] = int.from_bytes(buffer, "little")
    v = (1 << m) - 1
    for w in b:
        mask = masks.get(w)
        if mask is not None:
            u = v & mask
            # Carries may run past bit m - 1; they never come back down, so the bits
            # above are left to grow and cut off at the end.
            v = (v + u) | (v - u)
    v &= (1 << m) - 1
    # The matched positions of a are the zero bits of v; the row is their prefix count.
    bits = format(v, "b").zfill(m)[::-1] if m else ""
    return list(itertools.accumulate((c == "0" for c in bits), initial=0))


def lcs_length(a, b):
    """Length of the longest common subsequence of two word lists."""
    if len(a) < len(b):
        a, b = b, a  # iterate over the shorter list; the longer one sits in the bits
    return _lcs_row(a, b)[-1] if a else 0


def _align_small(a, b, a0, b0, pairs):
    """Plain dynamic programme for small subproblems; appends matched index pairs."""
    m, n = len(a), len(b)
    table = [[0] * (n + 1) for _ in range(m + 1)]
    for i in range(m - 1, -1, -1):
        row, below = table[i], table[i + 1]
        ai = a[i]
        for j in range(n - 1, -1, -1):
            if ai == b[j]:
                row[j] = below[j + 1] + 1
            else:
                row[j] = max(below[j], row[j + 1])
    i = j = 0
    while i < m and j < n:
        if a[i] == b[j]:
            pairs.append((a0 + i, b0 + j))
            i += 1
            j += 1
        elif table[i + 1][j] >= table[i][j + 1]:
            i += 1
        else:
            j += 1


def _align(a, b, a0, b0, pairs):
    """Hirschberg's divide and conquer; appends the LCS as (index in a, index in b)."""
    # Equal ends always belong to some LCS; taking them first keeps near-equal texts
    # cheap.
    start = 0
    while start < len(a) and start < len(b) and a[start] == b[start]:
        pairs.append((a0 + start, b0 + start))
        start += 1
    a, b, a0, b0 = a[start:], b[start:], a0 + start, b0 + start
    end = 0
    while end < len(a) and end < len(b) and a[-1 - end] == b[-1 - end]:
        end += 1
    tail = [(a0 + len(a) - end + k, b0 + len(b) - end + k) for k in range(end)]
    if end:
        a, b = a[:-end], b[:-end]

    if a and b:
        if len(a) * len(b) <= _SMALL_TABLE or len(a) == 1 or len(b) == 1:
            _align_small(a, b, a0, b0, pairs)
        else:
            mid = len(b) // 2
            forward = _lcs_row(a, b[:mid])
            backward = _lcs_row(a[::-1], b[mid:][::-1])
            m = len(a)
            cut = max(range(m + 1), key=lambda i: forward[i] + backward[m - i])
            _align(a[:cut], b[:mid], a0, b0, pairs)
            _align(a[cut:], b[mid:], a0 + cut, b0 + mid, pairs)
    pairs.extend(tail)


def align(a, b):
    """An LCS of two word lists as a list of matched index pairs (i in a, j in b)."""
    pairs = []
    _align(list(a), list(b), 0, 0, pairs)  # depth grows with log(len(b)) only
    return pairs


# --- Joined and split words ----------------------------------------------------------


def _neighbours(matched_other, length, other_length):
    """For every index of one list, the window of the other list where it belongs.

    matched_other[i] is the index in the other list that word i is matched to, or None.
    Returns (low, high): for an unmatched word, the other list's index matched by the
    nearest matched word before it less one, and the one after it plus one; words whose
    glued or split form lies in that window are its local candidates.
    """
    low = [0] * length
    last = -1
    for i in range(length):
        if matched_other[i] is not None:
            last = matched_other[i]
        low[i] = max(0, last - 1)
    high = [0] * length
    following = other_length
    for i in range(length - 1, -1, -1):
        if matched_other[i] is not None:
            following = matched_other[i]
        high[i] = min(other_length - 1, following + 1)
    return low, high


def _glued_runs(word_list, unmatched, hyphenated=False):
    """Maps each glue of 2..MAX_PIECES neighbouring words, at least one of them unmatched,
    to the list of (start, count) where it occurs.

    With hyphenated, only pairs whose first word ends in a hyphen are taken, glued
    without that hyphen.
    """
    runs = {}
    n = len(word_list)
    for start in range(n):
        if hyphenated:
            first = word_list[start]
            if start + 1 < n and len(first) > 1 and first.endswith("-"):
                if unmatched[start] or unmatched[start + 1]:
                    glue = first[:-1] + word_list[start + 1]
                    runs.setdefault(glue, []).append((start, 2))
            continue
        glue = word_list[start]
        any_unmatched = unmatched[start]
        for count in range(2, MAX_PIECES + 1):
            if start + count > n:
                break
            glue += word_list[start + count - 1]
            any_unmatched = any_unmatched or unmatched[start + count - 1]
            if any_unmatched:
                runs.setdefault(glue, []).append((start, count))
    return runs


def _find_glues(targets, target_unmatched, low, high, runs, used):
    """Unmatched target words that equal a local glued run of the other list.

    Returns (target index, start, count) for each; each word of the other list takes
    part in one glue at most.
    """
    found = []
    for i, word in enumerate(targets):
        if not target_unmatched[i] or word not in runs:
            continue
        for start, count in runs[word]:
            if start < low[i] or start + count - 1 > high[i]:
                continue
            if any(used[start:start + count]):
                continue
            for k in range(start, start + count):
                used[k] = True
            found.append((i, start, count))
            break
    return found


def score(truth, output):
    """Scores output text against truth text; see the module's description."""
    truth_words = words(truth)
    output_words = words(output)
    pairs = align(truth_words, output_words)
    longest = max(len(truth_words), len(output_words))
    similarity = len(pairs) / longest if longest else 1.0

    truth_match = [None] * len(truth_words)
    output_match = [None] * len(output_words)
    for i, j in pairs:
        truth_match[i] = j
        output_match[j] = i
    truth_unmatched = [m is None for m in truth_match]
    output_unmatched = [m is None for m in output_match]

    # Joined: an unmatched output word equals neighbouring truth words glued together.
    low, high = _neighbours(output_match, len(output_words), len(truth_words))
    joined = _find_glues(output_words, output_unmatched, low, high,
                         _glued_runs(truth_words, truth_unmatched),
                         [False] * len(truth_words))

    # Split and hyphen split: an unmatched truth word equals neighbouring output words
    # glued together. Hyphen splits are looked for first, so that "hyphen- ation" for
    # "hyphenation" is not also taken as a plain split.
    low, high = _neighbours(truth_match, len(truth_words), len(output_words))
    used = [False] * len(output_words)
    hyphen = _find_glues(truth_words, truth_unmatched, low, high,
                         _glued_runs(output_words, output_unmatched, hyphenated=True), used)
    taken = {i for i, _, _ in hyphen}
    remaining = [u and i not in taken for i, u in enumerate(truth_unmatched)]
    split = _find_glues(truth_words, remaining, low, high,
                        _glued_runs(output_words, output_unmatched), used)

    pieces_beyond_one = sum(c - 1 for _, _, c in hyphen)
    longest_read = max(len(truth_words), len(output_words) - pieces_beyond_one)
    similarity_hyphens_read = (len(pairs) + len(hyphen)) / longest_read if longest_read else 1.0

    return {
        "similarity": similarity,
        "similarity_hyphens_read": similarity_hyphens_read,
        "joined": len(joined),
        "split": len(split),
        "hyphen_splits": len(hyphen),
        "joined_words": [output_words[j] for j, _, _ in joined],
        "split_words": [" ".join(output_words[s:s + c]) for _, s, c in split],
        "hyphen_split_words": [" ".join(output_words[s:s + c]) for _, s, c in hyphen],
        "lcs": len(pairs),
        "truth_words": len(truth_words),
        "output_words": len(output_words),
    }


def _read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def main(argv):
    args = [a for a in argv if a != "--details"]
    if len(args) != 2 or any(a in ("-h", "--help") for a in argv):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    result = score(_read(args[0]), _read(args[1]))
    print(f"{result['similarity']:.4f}")
    if "--details" in argv:
        print(f"words: truth {result['truth_words']}, output {result['output_words']},"
              f" common {result['lcs']}")
        for label, count, examples in (
            ("joined words", "joined", "joined_words"),
            ("split words", "split", "split_words"),
            ("line-end hyphen splits", "hyphen_splits", "hyphen_split_words"),
        ):
            shown = ", ".join(repr(w) for w in result[examples][:EXAMPLES])
            more = " ..." if len(result[examples]) > EXAMPLES else ""
            print(f"{label}: {result[count]}" + (f": {shown}{more}" if shown else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
