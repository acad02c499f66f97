#!/usr/bin/env python3
"""Writes the seed inputs of the saved-CD, catalogue, number and drag-payload
fuzz targets into fuzz/corpus/<target>/. The JPEG seeds are small pictures kept as they are.
Run from anywhere; existing seeds of the same name are overwritten."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


# Saved-CD files. The fuzz target's catalogue holds the titles S1 S2 S3 S7 S12
# S45 S100 S1234 S-5 S0 and the melodies M1 M3 M12 M45 M1234 M0.
SEP = "-" * 81
BANNER = "#" + "*" * 79 + "#"


def saved_cd(rows, nodes, capacity="     650.0", label="MYCD01", client="No Name", end="\r\n", sep_line=SEP):
    lines = ["Lorvo Professional 2.20 or higher", "Date (D/M/Y) = 05/03/2004", "Client = " + client,
             "Label = " + label, "ID          | CD Name | Size(Mb) | Title"]
    lines += rows
    lines += [sep_line, "Total                     665.75", "Capacity              " + capacity, BANNER,
              "Structure Information:"]
    lines += nodes
    return "".join(line + end for line in lines)


EXAMPLE_ROWS = ["S7          | CD001   |    650.0 | Big Suite",
                "S12         | CD002   |     12.5 | Alpha Tools",
                "M45         | CD003   |     3.25 | Song"]
EXAMPLE_NODES = ["S7*Big Suite*0", "D1*Tools*0", "S12*Alpha Tools*2", "M45*Song*2"]

put("savedcd", "example", saved_cd(EXAMPLE_ROWS, EXAMPLE_NODES))
put("savedcd", "example-lf-comma", saved_cd([r.replace(".", ",") for r in EXAMPLE_ROWS], EXAMPLE_NODES,
                                             capacity="     650,0", end="\n"))
put("savedcd", "missing-titles", saved_cd(
    ["S999        | CD001   |    650.0 | Gone Suite", "S12         | CD002   |     12.5 | Alpha Tools",
     "M77         | CD003   |     3.25 | Gone Song"],
    ["S999*Gone Suite*0", "D1*Tools*0", "S12*Alpha Tools*2", "M77*Gone Song*2"]))
put("savedcd", "no-rows-no-tree", saved_cd([], [], label="EMPTY", client=""))
put("savedcd", "nested", saved_cd(
    ["S-5         | X       |      0.5 | Negative Code", "S1234       | CD9     | 99999999 | Digits Only"],
    ["D1*A*0", "D2*B*1", "D3*C*2", "D4*Star*In*Name*3", "S-5*Negative Code*4", "D5*Side*1", "S1234*Digits Only*6",
     "X1*Other*0"], label=" LONG LABEL TEXT", client="  Forty characters of client name, cut to 30"))
put("savedcd", "bad-capacity", saved_cd(EXAMPLE_ROWS, EXAMPLE_NODES, capacity="    6x0.0"))
put("savedcd", "bad-parent", saved_cd(EXAMPLE_ROWS, ["S7*Big Suite*0", "S12*Alpha Tools*1"]))
put("savedcd", "bad-node", saved_cd(EXAMPLE_ROWS, ["S7 Big Suite 0"]))
put("savedcd", "no-separator", saved_cd(EXAMPLE_ROWS, EXAMPLE_NODES, sep_line="-" * 80))
put("savedcd", "wrong-signature", "Lorvo Professional 2.20 or higher \r\n")
put("savedcd", "deep", saved_cd(EXAMPLE_ROWS[:1], ["D%d*d*%d" % (i, i - 1) for i in range(1, 301)] + ["S7*Big Suite*300"]))
put("savedcd", "deep-limit", saved_cd(EXAMPLE_ROWS[:1], ["D%d*d*%d" % (i, i - 1) for i in range(1, 256)] + ["S7*Big Suite*255"]))
put("savedcd", "big-capacity", saved_cd(EXAMPLE_ROWS[:1], EXAMPLE_NODES[:1], capacity=" 2147483647.0"))


# Catalogue inputs: key, flags, three file lengths, filter length, then the
# filter, Main.scl, Category.scl, Melody.scl and info.txt.
def slot(text, size):
    return bytes([len(text)]) + text + b"\0" * (size - 1 - len(text))


def software(code, title, size, cd, category, year=2000, comments=b""):
    r = struct.pack("<i", code) + slot(title, 76) + struct.pack("<q", size) + slot(cd, 12)
    r += struct.pack("<iH", category, year) + slot(comments, 256) + b"\0" * 6
    assert len(r) == 368
    return r


def category(ident, name, kind=0):
    return struct.pack("<i", ident) + slot(name, 24) + struct.pack("<i", kind)


def melody(code, album, title, size):
    return struct.pack("<ii", code, album) + slot(title, 72) + struct.pack("<q", size)


def catalogue_input(key, flags, main, cats, mels, filt=b"", info=b""):
    head = struct.pack("<iBHHHB", key, flags, len(main), len(cats), len(mels), len(filt))
    return head + filt + main + cats + mels + info


INFO = b"Owner\r\nStreet 1\r\na@b.c\r\nwww.b.c\r\n555\r\n2.0\r\n650\r\nextra\r\n"
MAIN = (software(7, b"DOOM", 7000000, b"CD01", 1, 1993, b"Shooter") + software(12, b"Alpha Tools", 125000, b"CD02", 1)
        + software(7, b"Duplicate", 1, b"", 2) + software(45, b"Album", 350000, b"CD03", 2))
CATS = category(1, b"Games") + category(2, b"Albums", 2)
MELS = melody(45, 45, b"Song", 35000) + melody(46, 45, b"Other Song", 5000)
put("catalogue", "three-files", catalogue_input(7, 0, MAIN, CATS, MELS, b"DO", INFO))
put("catalogue", "from-start", catalogue_input(45, 1, MAIN, CATS, MELS, b"Al", INFO.replace(b"\r\n", b"\n")))
put("catalogue", "short-tails", catalogue_input(12, 0, MAIN + b"tail", CATS + b"x" * 31, MELS + b"y" * 87, b"",
                                                b"one line without end"))
damaged = bytearray(software(3, b"T" * 75, -1, b"C" * 11, 1))
damaged[4] = 200  # a length byte past its slot
put("catalogue", "long-slots", catalogue_input(3, 0, bytes(damaged), category(1, b"N" * 23), b"", b"T"))
put("catalogue", "missing-files", catalogue_input(45, 6, MAIN, CATS, MELS))
put("catalogue", "long-info-line", catalogue_input(0, 0, b"", b"", b"", b"", b"x" * 5000 + b"\r\n650\r\n"))

# Number texts.
for i, text in enumerate(["700.0", "12,3456", "-25.75", " 650 ", "922337203685477.5807", "-922337203685477.5808",
                          "0.00005", "+.5", "2147483647", "-2147483648", "12.34565", "1e5", "\t7\t", "",
                          "99999999999999999999"]):
    put("numbers", "text-%02d" % i, text)
put("numbers", "value-min", struct.pack("<q", -2**63))
put("numbers", "value-big", struct.pack("<q", 1234567890123456789) + b"|abc")

# Remarks documents: formatting, tables of fonts and colours, code pages, lists,
# notes, nested tables, pictures and broken ends.
RTF_HEAD = ("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset2 Symbol;}"
            "{\\f2\\fcharset204 Arial Cyr;}{\\f3\\fcharset128 MS Mincho;}{\\f4\\cpg936 SimSun;}}"
            "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n")
LISTS = ("{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
         "{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4\\levellegal1{\\leveltext\\'03\\'00.\\'01;}}"
         "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f1}\\listid7}}"
         "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount1{\\lfolevel\\listoverridestartat"
         "\\levelstartat3}\\ls1}}\r\n")
put("rtf", "formatting", RTF_HEAD + "\\pard\\qc\\b Title\\b0\\par\\pard\\li720\\fi-360 \\i it\\i0 \\ul ul\\ulnone "
    "\\cf1 red\\cf0 \\cb2 back\\cb0  H{\\dn4 2}O x\\super 2\\nosupersub \\line tab\\tab end\\par}")
put("rtf", "code-pages", RTF_HEAD + "\\f2\\'cf\\'f0\\f3\\'93\\'fa\\'83A\\f4\\'d6\\'d0\\f1\\'b7\\f0 \\'e9"
    "\\u8364?\\u-10179?\\u-8704?\\uc2\\u26085\\'93\\'fa\\u-8704?\\par}")
put("rtf", "dbcs-document", "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72;}}"
    "\\'93\\'fa\\'96\\'7b\\'83\\\\\\'96\\{\\'93\\par\\ansicpg949\\'c7\\'d1}")
put("rtf", "lists", RTF_HEAD + LISTS + "{\\listtext 1.\\tab}\\pard\\ls1 one\\par two\\par\\pard\\ls1\\ilvl1 sub\\par"
    "\\pard\\ls1\\ilvl2 bullet\\par{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}old\\par}")
put("rtf", "notes", RTF_HEAD + "Text{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note \\b one.}"
    " more\\chftn{\\*\\footnote\\chftn  Two{\\footnote inner}.}{\\super *}{\\footnote * own}\\par}")
put("rtf", "tables", RTF_HEAD + "\\trowd\\cellx4000\\cellx8000\\pard\\intbl outer\\cell\\pard\\intbl\\itap2 level"
    "\\nestcell two\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}{\\nonesttables\\par}\\pard\\intbl"
    "\\itap1 parent{\\v hidden\\cell}\\trowd\\cellx4000\\row\\pard after\\par}")
put("rtf", "destinations", RTF_HEAD + "{\\info{\\title T}}{\\*\\generator G;}a{\\pict\\pngblip 8950}b{\\pict\\bin4 {}{}}"
    "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt here}}{\\header H}{\\*\\unknown {x}}c")
put("rtf", "plain-text", "Just text\r\nline two\x01\xe9")

# Inputs of the generator of written documents: any bytes; a few shapes.
put("rtfwrite", "runs", bytes([9, 1, 65, 66, 67, 8, 17, 2, 200, 201, 0, 25, 16, 250, 241, 100, 33, 32, 170]))
put("rtfwrite", "escapes", bytes([121, 0, 59, 91, 60, 93, 62, 63, 64, 0, 57, 48, 100, 101, 102, 103, 104]))
put("rtfwrite", "paragraphs", bytes([0, 0, 9, 3, 70, 0, 9, 4, 71, 0]))


# Drag payloads (Qt's data stream, big-endian): the head (tag, window key, CD,
# row count), the rows, the branch's place in its tree and its nodes.
def qbytes(b):
    return struct.pack(">I", len(b)) + b


def payload(rows, branch=(), source_set=0, source_cd=-1, branch_at=-1):
    out = struct.pack(">IQiI", 0x4C525733, source_set, source_cd, len(rows))
    for title, size, cd_name, code in rows:
        out += qbytes(title) + qbytes(size) + qbytes(cd_name) + qbytes(code)
    out += struct.pack(">iI", branch_at, len(branch))
    for parent, text, code in branch:
        out += struct.pack(">i", parent) + qbytes(text) + qbytes(code)
    return out


put("dragpayload", "catalogue-rows", payload([(b"DOOM", b"9.5", b"CD01", b"S30"), (b"Caf\xe9", b"12.5", b"", b"M7")]))
put("dragpayload", "cd-list", payload([(b"alpha", b"12.3456", b"cd04", b"S40")], source_set=0x1234567890ABCDEF,
                                      source_cd=2))
put("dragpayload", "cd-tree", payload([(b"DOOM", b"9.5", b"CD01", b"S30")],
                                      [(-1, b"Games", b"D1"), (0, b"Old", b"D2"), (1, b"DOOM", b"S30")],
                                      source_set=77, source_cd=0, branch_at=1))
