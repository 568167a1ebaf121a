#!/usr/bin/env python3
"""Generates the demo installation medium (skin bitmaps, screen files, launcher INI, message
file) and the launcher's icon. Run from anywhere: python3 demo/make_demo.py"""
import os
import struct

ROOT = os.path.dirname(os.path.abspath(__file__))
MAGENTA = (255, 0, 255)


def write_bmp(path, width, height, pixel):
    """24-bit bottom-up BMP; pixel(x, y) gives (r, g, b) with y = 0 at the top."""
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - width * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_ini(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + text.replace("\n", "\r\n").encode("utf-16-le"))


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def background(path, top, bottom, band):
    def pixel(x, y):
        if y < 70:
            return band
        if y == 70:
            return (255, 255, 255)
        return mix(top, bottom, (y - 71) / 460.0)
    write_bmp(path, 790, 530, pixel)


BUTTON_STATES = {
    "OFF": (40, 90, 170),
    "ON": (20, 50, 110),
    "DISABLE": (150, 150, 150),
    "ONMOUSE": (70, 140, 230),
}


def button_piece(path, piece, colour):
    width = 104 if piece == "M" else 8
    height = 32

    def pixel(x, y):
        # Rounded ends: the outer corner pixels are transparent (magenta).
        corner = (piece == "L" and x < 3 or piece == "R" and x > 4) and (y < 3 or y > 28)
        if corner and (min(x, 7 - x) + min(y, 31 - y)) < 3:
            return MAGENTA
        if y < 2 or y > 29:
            return mix(colour, (0, 0, 0), 0.3)
        return mix(colour, (255, 255, 255), 0.15 * (1 - y / 32.0))
    write_bmp(path, width, height, pixel)


def toggle_image(path, on, look, radio):
    box = {"ENABLE": (255, 255, 255), "DISABLE": (200, 200, 200), "ONMOUSE": (220, 235, 255),
           "PUSH": (170, 200, 240)}[look]
    edge = (150, 150, 150) if look == "DISABLE" else (30, 60, 130)
    mark = (120, 120, 120) if look == "DISABLE" else (20, 50, 110)

    def pixel(x, y):
        if radio:
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d > 64:
                return MAGENTA
            if d > 42:
                return edge
            if on and d < 12:
                return mark
            return box
        if x in (0, 15) or y in (0, 15):
            return edge
        if on and 4 <= x <= 11 and 4 <= y <= 11:
            return mark
        return box
    write_bmp(path, 16, 16, pixel)


def write_icon(path):
    size = 32
    pixels = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            inside = 3 <= x < 29 and 3 <= y < 29
            r, g, b = (40, 90, 170) if inside else (255, 255, 255)
            if inside and 10 <= x < 22 and 12 <= y < 20:
                r, g, b = (255, 255, 255)
            pixels += bytes((b, g, r))
    mask = b"\0" * (4 * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = info + pixels + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(image), 6 + 16)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + entry + image)


LAUNCHER_INI = r"""; Demo medium of the setup launcher: a language choice and two screens in English and German,
; every skinned control kind.
[KELVOR]
SCRIPT=DEMO_SCRIPT
IMECTRL=0
OS=OS_XP,OS_VISTA,OS_7,OS_8,OS_10
LANGUAGE=English,German
CDTYPE=UCD1

[OS_XP]
TYPE=NT
FROM=5,1,0
TO=5,2,99999
NAME=WinXP

[OS_VISTA]
TYPE=NT
FROM=6,0,0
TO=6,0,99999
NAME=WinVista

[OS_7]
TYPE=NT
FROM=6,1,0
TO=6,1,99999
NAME=WinVista7

[OS_8]
TYPE=NT
FROM=6,2,0
TO=6,3,99999
NAME=WinVista8

[OS_10]
TYPE=NT
FROM=10,0,0
TO=10,0,99999
NAME=WinVista10

[English]
LANGID=9
LANGSUBID=0
ZKSLANG=EN

[German]
LANGID=7
LANGSUBID=0
ZKSLANG=DE

[DEMO_SCRIPT]
LANGUAGE_PROC=
WELCOME_PROC=
OPTIONS_PROC=

[LANGUAGE_PROC]
SCREEN=%SCREEN%\language.ini
ENGLISH_EVENT=CHOOSE_ENGLISH
GERMAN_EVENT=CHOOSE_GERMAN
NEXT_EVENT=WELCOME_NEXT
CANCEL_EVENT=DEMO_CANCEL

[CHOOSE_ENGLISH]
LANGUAGE=0
END=LANGUAGE_PROC

[CHOOSE_GERMAN]
LANGUAGE=1
END=LANGUAGE_PROC

[WELCOME_PROC]
INITIALIZE=WELCOME_INIT
SCREEN=%SCREEN%\welcome.ini
NEXT_EVENT=WELCOME_NEXT
CANCEL_EVENT=DEMO_CANCEL
AGREE_EVENT=WELCOME_AGREE

[WELCOME_INIT]
LET=DEMO_DEFAULTS
DISKSPACE=%SYSDRIVE%

[DEMO_DEFAULTS]
%AGREED%=0
%SETUPTYPE%=TYPICAL
%SHORTCUT%=1

[WELCOME_AGREE]
LET=REMEMBER_AGREE

[REMEMBER_AGREE]
%AGREED%=%LPARAM%

[WELCOME_NEXT]
END=NEXT

[DEMO_CANCEL]
END=END

[OPTIONS_PROC]
SCREEN=%SCREEN%\options.ini
BACK_EVENT=OPTIONS_BACK
FINISH_EVENT=OPTIONS_FINISH
TYPICAL_EVENT=OPTIONS_TYPICAL
CUSTOM_EVENT=OPTIONS_CUSTOM
SHORTCUT_EVENT=OPTIONS_SHORTCUT

[OPTIONS_BACK]
END=PREV

[OPTIONS_FINISH]
END=END

[OPTIONS_TYPICAL]
LET=SET_TYPICAL

[SET_TYPICAL]
%SETUPTYPE%=TYPICAL

[OPTIONS_CUSTOM]
LET=SET_CUSTOM

[SET_CUSTOM]
%SETUPTYPE%=CUSTOM

[OPTIONS_SHORTCUT]
LET=SET_SHORTCUT

[SET_SHORTCUT]
%SHORTCUT%=%LPARAM%
"""

WELCOME_SCREEN = r"""[SCREEN]
CAPTION=`%MESSAGE%;STRING;WELCOME_CAPTION`
BACKGROUND=BACK
PAIN=BODY_PAIN,BUTTON_PAIN

[BACK]
FILE=%BITMAP%\BG_WELCOME.BMP
FILLTYPE=STRETCH

[BODY_PAIN]
AREA=20,80,769,430
CONTROL=TITLE,INTRO,AGREE,HELPNOTE,SYSTEMNOTE

[TITLE]
CLASS=KELVOR_TEXT
AREA=10,0,700,40
TEXT=`%MESSAGE%;STRING;WELCOME_TITLE`
FONTSIZE=18
FONTBOLD=TRUE
TEXTCOLOR=20,40,90

[INTRO]
CLASS=KELVOR_TEXT
AREA=10,60,700,160
TEXT=`%MESSAGE%;STRING;WELCOME_INTRO`
FONTSIZE=11
TEXTCOLOR=30,30,30

[AGREE]
CLASS=KELVOR_CHECKBOX
AREA=10,200,700,224
TEXT=`%MESSAGE%;STRING;WELCOME_AGREE`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
EVENT=AGREE_EVENT

[SYSTEMNOTE]
CLASS=KELVOR_TEXT
AREA=10,310,700,340
TEXT=`%MESSAGE%;STRING;WELCOME_SYSTEM`
FONTSIZE=10
TEXTCOLOR=30,30,30

[HELPNOTE]
CLASS=KELVOR_TEXT
AREA=10,260,700,300
TEXT=`%MESSAGE%;STRING;WELCOME_HELPNOTE`
FONTSIZE=10
TEXTCOLOR=110,110,110
ENABLE=FALSE

[BUTTON_PAIN]
AREA=20,440,769,500
CONTROL=HELP_BTN,CANCEL_BTN,NEXT_BTN

[HELP_BTN]
CLASS=KELVOR_BUTTON
AREA=0,10,120,42
TEXT=`%MESSAGE%;STRING;BUTTON_HELP`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
ENABLE=FALSE
EVENT=HELP_EVENT

[CANCEL_BTN]
CLASS=KELVOR_BUTTON
AREA=480,10,600,42
TEXT=`%MESSAGE%;STRING;BUTTON_CANCEL`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
EVENT=CANCEL_EVENT

[NEXT_BTN]
CLASS=KELVOR_BUTTON
AREA=620,10,740,42
TEXT=`%MESSAGE%;STRING;BUTTON_NEXT`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
DEFAULTBTN=1
EVENT=NEXT_EVENT
"""

OPTIONS_SCREEN = r"""[SCREEN]
CAPTION=`%MESSAGE%;STRING;OPTIONS_CAPTION`
BACKGROUND=BACK
PAIN=TYPE_PAIN,EXTRA_PAIN,BUTTON_PAIN

[BACK]
FILE=%BITMAP%\BG_OPTIONS.BMP
FILLTYPE=STRETCH

[TYPE_PAIN]
AREA=20,80,380,430
CONTROL=TYPE_TITLE,TYPICAL,CUSTOM,MINIMAL

[TYPE_TITLE]
CLASS=KELVOR_TEXT
AREA=10,0,340,30
TEXT=`%MESSAGE%;STRING;OPTIONS_TYPE`
FONTSIZE=14
FONTBOLD=TRUE
TEXTCOLOR=20,40,90

[TYPICAL]
CLASS=KELVOR_RADIOBUTTON
AREA=10,50,340,74
TEXT=`%MESSAGE%;STRING;OPTIONS_TYPICAL`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
FLAG=TRUE
EVENT=TYPICAL_EVENT

[CUSTOM]
CLASS=KELVOR_RADIOBUTTON
AREA=10,90,340,114
TEXT=`%MESSAGE%;STRING;OPTIONS_CUSTOM`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
EVENT=CUSTOM_EVENT

[MINIMAL]
CLASS=KELVOR_RADIOBUTTON
AREA=10,130,340,154
TEXT=`%MESSAGE%;STRING;OPTIONS_MINIMAL`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
ENABLE=FALSE
EVENT=MINIMAL_EVENT

[EXTRA_PAIN]
AREA=400,80,769,430
CONTROL=EXTRA_TITLE,SHORTCUT,MANUAL

[EXTRA_TITLE]
CLASS=KELVOR_TEXT
AREA=10,0,340,30
TEXT=`%MESSAGE%;STRING;OPTIONS_EXTRAS`
FONTSIZE=14
FONTBOLD=TRUE
TEXTCOLOR=20,40,90

[SHORTCUT]
CLASS=KELVOR_CHECKBOX
AREA=10,50,340,74
TEXT=`%MESSAGE%;STRING;OPTIONS_SHORTCUT`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
FLAG=TRUE
EVENT=SHORTCUT_EVENT

[MANUAL]
CLASS=KELVOR_CHECKBOX
AREA=10,90,340,114
TEXT=`%MESSAGE%;STRING;OPTIONS_MANUAL`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
FLAG=TRUE
ENABLE=FALSE

[BUTTON_PAIN]
AREA=20,440,769,500
CONTROL=BACK_BTN,FINISH_BTN

[BACK_BTN]
CLASS=KELVOR_BUTTON
AREA=480,10,600,42
TEXT=`%MESSAGE%;STRING;BUTTON_BACK`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
EVENT=BACK_EVENT

[FINISH_BTN]
CLASS=KELVOR_BUTTON
AREA=620,10,740,42
TEXT=`%MESSAGE%;STRING;BUTTON_FINISH`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
DEFAULTBTN=1
EVENT=FINISH_EVENT
"""

LANGUAGE_SCREEN = r"""[SCREEN]
CAPTION=`%MESSAGE%;STRING;LANGUAGE_CAPTION`
BACKGROUND=BACK
PAIN=CHOICE_PAIN,BUTTON_PAIN

[BACK]
FILE=%BITMAP%\BG_WELCOME.BMP
FILLTYPE=STRETCH

[IS_ENGLISH]
IF=%LANG%,English

[IS_GERMAN]
IF=%LANG%,German

[CHOICE_PAIN]
AREA=20,80,769,430
CONTROL=TITLE,INTRO,ENGLISH,GERMAN

[TITLE]
CLASS=KELVOR_TEXT
AREA=10,0,700,40
TEXT=`%MESSAGE%;STRING;LANGUAGE_TITLE`
FONTSIZE=18
FONTBOLD=TRUE
TEXTCOLOR=20,40,90

[INTRO]
CLASS=KELVOR_TEXT
AREA=10,60,700,120
TEXT=`%MESSAGE%;STRING;LANGUAGE_INTRO`
FONTSIZE=11
TEXTCOLOR=30,30,30

[ENGLISH]
CLASS=KELVOR_RADIOBUTTON
AREA=10,140,340,164
TEXT=`%MESSAGE%;STRING;English`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
FLAG=IS_ENGLISH
EVENT=ENGLISH_EVENT

[GERMAN]
CLASS=KELVOR_RADIOBUTTON
AREA=10,180,340,204
TEXT=`%MESSAGE%;STRING;German`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
FLAG=IS_GERMAN
EVENT=GERMAN_EVENT

[BUTTON_PAIN]
AREA=20,440,769,500
CONTROL=CANCEL_BTN,NEXT_BTN

[CANCEL_BTN]
CLASS=KELVOR_BUTTON
AREA=480,10,600,42
TEXT=`%MESSAGE%;STRING;BUTTON_CANCEL`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
EVENT=CANCEL_EVENT

[NEXT_BTN]
CLASS=KELVOR_BUTTON
AREA=620,10,740,42
TEXT=`%MESSAGE%;STRING;BUTTON_NEXT`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
DEFAULTBTN=1
EVENT=NEXT_EVENT
"""

# The texts of the screens in each language of the medium; every language names every language.
MESSAGES = {
    "English": {
        "English": "English",
        "German": "German",
        "LANGUAGE_CAPTION": "Brivane Printer Setup - Language",
        "LANGUAGE_TITLE": "Choose the language of the setup",
        "LANGUAGE_INTRO": "The setup starts in the language of your system. Choose another one here.",
        "WELCOME_CAPTION": "Brivane Printer Setup - Welcome",
        "WELCOME_TITLE": "Welcome to the Brivane printer setup",
        "WELCOME_INTRO": "This demo medium shows the skinned launcher with its texts and bitmap buttons "
                         "together with check boxes and radio buttons. Use the mouse or Tab with the arrow "
                         "keys and Space to move between the controls.",
        "WELCOME_AGREE": "I have read the notes and want to continue",
        "WELCOME_HELPNOTE": "Help is not available on this medium.",
        "WELCOME_SYSTEM": "System: %OS% (%ARCHITECTURE%) - free space on %SYSDRIVE% %DISKSPACE% MB",
        "OPTIONS_CAPTION": "Brivane Printer Setup - Options",
        "OPTIONS_TYPE": "Setup type",
        "OPTIONS_TYPICAL": "Typical (recommended)",
        "OPTIONS_CUSTOM": "Custom",
        "OPTIONS_MINIMAL": "Minimal (not on this medium)",
        "OPTIONS_EXTRAS": "Extras",
        "OPTIONS_SHORTCUT": "Create a desktop shortcut",
        "OPTIONS_MANUAL": "Install the manual (always included)",
        "BUTTON_HELP": "Help",
        "BUTTON_CANCEL": "Cancel",
        "BUTTON_NEXT": "Next >",
        "BUTTON_BACK": "< Back",
        "BUTTON_FINISH": "Finish",
    },
    "German": {
        "English": "Englisch",
        "German": "Deutsch",
        "LANGUAGE_CAPTION": "Brivane Druckereinrichtung - Sprache",
        "LANGUAGE_TITLE": "W\u00e4hlen Sie die Sprache der Einrichtung",
        "LANGUAGE_INTRO": "Die Einrichtung beginnt in der Sprache Ihres Systems. Hier w\u00e4hlen Sie eine andere.",
        "WELCOME_CAPTION": "Brivane Druckereinrichtung - Willkommen",
        "WELCOME_TITLE": "Willkommen bei der Brivane Druckereinrichtung",
        "WELCOME_INTRO": "Dieses Vorf\u00fchrmedium zeigt den Starter mit seinen Texten und Schaltfl\u00e4chen "
                         "samt Kontrollk\u00e4stchen und Optionsfeldern. Mit der Maus oder mit Tab den Pfeiltasten "
                         "und der Leertaste wechseln Sie zwischen den Elementen.",
        "WELCOME_AGREE": "Ich habe die Hinweise gelesen und m\u00f6chte fortfahren",
        "WELCOME_HELPNOTE": "Auf diesem Medium gibt es keine Hilfe.",
        "WELCOME_SYSTEM": "System: %OS% (%ARCHITECTURE%) - frei auf %SYSDRIVE% %DISKSPACE% MB",
        "OPTIONS_CAPTION": "Brivane Druckereinrichtung - Optionen",
        "OPTIONS_TYPE": "Art der Einrichtung",
        "OPTIONS_TYPICAL": "Standard (empfohlen)",
        "OPTIONS_CUSTOM": "Benutzerdefiniert",
        "OPTIONS_MINIMAL": "Minimal (nicht auf diesem Medium)",
        "OPTIONS_EXTRAS": "Extras",
        "OPTIONS_SHORTCUT": "Verkn\u00fcpfung auf dem Desktop anlegen",
        "OPTIONS_MANUAL": "Handbuch installieren (immer dabei)",
        "BUTTON_HELP": "Hilfe",
        "BUTTON_CANCEL": "Abbrechen",
        "BUTTON_NEXT": "Weiter >",
        "BUTTON_BACK": "< Zur\u00fcck",
        "BUTTON_FINISH": "Fertig",
    },
}


def message_ini(texts):
    lines = ["[STRING]", "CHARSET=1", "FONTNAME=Tahoma"]
    lines += ["%s=%s" % (key, text) for key, text in texts.items()]
    return "\n".join(lines) + "\n"


def main():
    bitmaps = os.path.join(ROOT, "res", "bitmap")
    background(os.path.join(bitmaps, "BG_WELCOME.BMP"), (235, 241, 250), (200, 215, 240), (40, 90, 170))
    background(os.path.join(bitmaps, "BG_OPTIONS.BMP"), (240, 248, 240), (205, 230, 210), (30, 120, 80))
    for word, colour in BUTTON_STATES.items():
        for piece in "LMR":
            button_piece(os.path.join(bitmaps, "BTN_%s_%s_BLUE_M.BMP" % (piece, word)), piece, colour)
    for on in ("ON", "OFF"):
        for look in ("ENABLE", "DISABLE", "ONMOUSE", "PUSH"):
            toggle_image(os.path.join(bitmaps, "CHECKBOX_%s_%s.BMP" % (on, look)), on == "ON", look, False)
            toggle_image(os.path.join(bitmaps, "RADIO_%s_%s.BMP" % (on, look)), on == "ON", look, True)
    write_ini(os.path.join(ROOT, "Kelvor4.ini"), LAUNCHER_INI)
    write_ini(os.path.join(ROOT, "res", "screen", "welcome.ini"), WELCOME_SCREEN)
    write_ini(os.path.join(ROOT, "res", "screen", "options.ini"), OPTIONS_SCREEN)
    write_ini(os.path.join(ROOT, "res", "screen", "language.ini"), LANGUAGE_SCREEN)
    for language, texts in MESSAGES.items():
        write_ini(os.path.join(ROOT, "res", "message", language, "message.ini"), message_ini(texts))
    write_icon(os.path.join(ROOT, "..", "launcher", "shell", "res", "kelvor.ico"))


if __name__ == "__main__":
    main()
