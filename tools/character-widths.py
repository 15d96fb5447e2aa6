#!/usr/bin/env python3
# Writes reports/CharacterWidths.inc, the ranges of characters a terminal gives no column or two
# columns, from the Unicode Character Database of the Python that runs it:
#   python3 tools/character-widths.py > reports/CharacterWidths.inc
import unicodedata as u
def ranges(pred):
    out=[];start=None;last=None
    for c in range(0x110000):
        ch=chr(c)
        if u.category(ch)=='Cn' and not (0x20000<=c<=0x3FFFD): continue  # unassigned: joins either side
        if pred(c):
            if start is None: start=c
            last=c
        else:
            if start is not None: out.append((start,last)); start=None
    if start is not None: out.append((start,last))
    return out
def zero(c):
    if c==0xAD: return False  # soft hyphen shows as a hyphen in terminals
    if 0x1160<=c<=0x11FF: return True  # Hangul medial vowels and final consonants join
    return u.category(chr(c)) in ('Mn','Me','Cf')
def wide(c):
    if 0x20000<=c<=0x3FFFD: return True
    return u.east_asian_width(chr(c)) in ('W','F')
def emit(name,rs):
    lines=[]
    row=[]
    for a,b in rs:
        row.append("{0x%X, 0x%X}"%(a,b))
    s="constexpr TRange %s[] = {\n"%name
    cur="   "
    for r in row:
        if len(cur)+len(r)+2>100: s+=cur.rstrip()+"\n"; cur="   "
        cur+=" "+r+","
    s+=cur.rstrip()+"\n};\n"
    return s
z=ranges(zero); w=ranges(wide)
print("// The columns of characters, for CharacterWidth in TerminalText.cpp. Made by")
print("// tools/character-widths.py; regenerate rather than edit.")
print("// Generated from the Unicode Character Database %s: general categories Mn, Me and Cf"%u.unidata_version)
print("// (without U+00AD) and the Hangul jungseong and jongseong take no column; East Asian Width W")
print("// and F take two. Unassigned code points join the ranges around them.")
print(emit("kZeroWidth",z))
print(emit("kDoubleWidth",w))
import sys; print(len(z),len(w),file=sys.stderr)
