#!/usr/bin/env python3
"""Generates the demo installation medium (skin bitmaps, screen files, launcher INI, message
files, driver INF) and the launcher's icon. Run from anywhere: python3 demo/make_demo.py
With a folder argument the medium goes there instead (for the tests) and the icon is left alone."""
import os
import struct
import sys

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
; every skinned control kind; then the printer: plugged in through USB (detected as it arrives) or
; on a port chosen from the spooler's list.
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
PRINTER_PROC=
INSTALL_DETECTPRINTER_PROC=
PORT_PROC=
DONE_PROC=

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
END=NEXT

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

[PRINTER_PROC]
SCREEN=%SCREEN%\printer.ini
BACK_EVENT=PRINTER_BACK
USB_EVENT=PRINTER_USB
NETWORK_EVENT=PRINTER_NETWORK
CANCEL_EVENT=DEMO_CANCEL

[PRINTER_BACK]
END=OPTIONS_PROC

[PRINTER_USB]
END=INSTALL_DETECTPRINTER_PROC

[PRINTER_NETWORK]
END=PORT_PROC

; The printer is detected when it arrives: the detection waits on this screen.
[INSTALL_DETECTPRINTER_PROC]
SCREEN=%SCREEN%\connect.ini
BEGIN=CONNECT_BEGIN
DETECTPRINTER_EVENT=CONNECT_DONE
BACK_EVENT=CONNECT_BACK
CANCEL_EVENT=DEMO_CANCEL

[CONNECT_BEGIN]
LET=CONNECT_VARS

[CONNECT_VARS]
%PRINTERSECTION%=DEMO_PRINTER
%INFFILES%=%SRC%\res\driver\BRXK100.INF

[CONNECT_DONE]
END=DONE_PROC

[CONNECT_BACK]
END=PRINTER_PROC

[DEMO_PRINTER]
DETECT=MESSAGE
DEVICE=DEMO_PRINTER_DEVICE

[DEMO_PRINTER_DEVICE]
INF=%SRC%\res\driver\BRXK100.INF
DEVICETYPE=PRINTER

; A printer on a port of the user's choice (a network port, a parallel port, a file).
[PORT_PROC]
SCREEN=%SCREEN%\port.ini
BEGIN=PORT_BEGIN

[PORT_BEGIN]
PORTSELECT=
IF=PORT_WENT_BACK
END=PRINTER_PROC
ENDIF
ADDPRINTER=DEMO_ADD
END=DONE_PROC

[PORT_WENT_BACK]
IF=%LPARAM%,1

[DEMO_ADD]
PRINTERNAME=Brivane XK-100 series
PORTNAME=%PORTSELECT%
DEVICE=DEMO_PRINTER_DEVICE

[DONE_PROC]
SCREEN=%SCREEN%\done.ini
FINISH_EVENT=DEMO_CANCEL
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
TEXT=`%MESSAGE%;STRING;BUTTON_NEXT`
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

def button(name, x, text, event, default=False):
    return """[%s]
CLASS=KELVOR_BUTTON
AREA=%d,10,%d,42
TEXT=`%%MESSAGE%%;STRING;%s`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
%sEVENT=%s
""" % (name, x, x + 120, text, "DEFAULTBTN=1\n" if default else "", event)


def printer_screen(prefix, lines, buttons, extras=()):
    """A printer screen whose caption, title and text lines are the message keys prefix_CAPTION,
    prefix_TITLE and prefix_LINE0...; buttons (name, x, text key, event[, default]) in a row;
    extras (name, section text) are further controls of the body."""
    names = ",".join(["TITLE"] + ["LINE%d" % i for i in range(lines)] + [e[0] for e in extras])
    panes = "BODY_PAIN,BUTTON_PAIN" if buttons else "BODY_PAIN"
    body = """[SCREEN]
CAPTION=`%%MESSAGE%%;STRING;%s_CAPTION`
BACKGROUND=BACK
PAIN=%s

[BACK]
FILE=%%BITMAP%%\\BG_PRINTER.BMP
FILLTYPE=STRETCH

[BODY_PAIN]
AREA=20,80,769,430
CONTROL=%s

[TITLE]
CLASS=KELVOR_TEXT
AREA=10,0,700,40
TEXT=`%%MESSAGE%%;STRING;%s_TITLE`
FONTSIZE=18
FONTBOLD=TRUE
TEXTCOLOR=20,40,90
""" % (prefix, panes, names, prefix)
    for i in range(lines):
        body += """
[LINE%d]
CLASS=KELVOR_TEXT
AREA=10,%d,700,%d
TEXT=`%%MESSAGE%%;STRING;%s_LINE%d`
FONTSIZE=11
TEXTCOLOR=30,30,30
""" % (i, 60 + 50 * i, 100 + 50 * i, prefix, i)
    for name, section in extras:
        body += "\n[%s]\n%s" % (name, section)
    if buttons:
        body += "\n[BUTTON_PAIN]\nAREA=20,440,769,500\nCONTROL=%s\n" % ",".join(b[0] for b in buttons)
    for b in buttons:
        body += "\n" + button(*b)
    return body


PRINTER_SCREEN = printer_screen("PRINTER", 2, [
    ("BACK_BTN", 200, "BUTTON_BACK", "BACK_EVENT"), ("CANCEL_BTN", 340, "BUTTON_CANCEL", "CANCEL_EVENT"),
    ("NETWORK_BTN", 480, "BUTTON_PORT", "NETWORK_EVENT"), ("USB_BTN", 620, "BUTTON_USB", "USB_EVENT", True)])
# The cable goes into the printer while the screen waits; the animation also arms the main window's
# answer to an arriving USB device.
CONNECT_ANIMATION = r"""CLASS=KELVOR_ANIMETION
AREA=290,150,449,269
FILE=%SRC%\res\anime\connect\connect.ini
"""
CONNECT_SCREEN = printer_screen("CONNECT", 2, [
    ("BACK_BTN", 480, "BUTTON_BACK", "BACK_EVENT"), ("CANCEL_BTN", 620, "BUTTON_CANCEL", "CANCEL_EVENT")],
    [("CONNECT_ANIME", CONNECT_ANIMATION)])

CONNECT_FRAMES = 4


def connect_frame(path, step):
    """A printer (the right side) and a USB plug on its cable coming in from the left; in the
    last frame the plug is in and the printer's light is green."""
    paper, body, dark = (250, 250, 250), (200, 205, 215), (90, 95, 110)
    light = (40, 200, 60) if step == CONNECT_FRAMES - 1 else (230, 160, 40)
    plug_right = 40 + step * 16

    def pixel(x, y):
        if 95 <= x <= 150 and 25 <= y <= 45:
            return paper
        if 85 <= x <= 155 and 45 <= y <= 95:
            if 140 <= x <= 146 and 52 <= y <= 58:
                return light
            if y in (45, 95) or x in (85, 155):
                return dark
            return body
        if 74 <= y <= 78 and x <= plug_right - 12:
            return (40, 40, 40)
        if 70 <= y <= 82 and plug_right - 12 < x <= plug_right:
            return (120, 120, 130)
        return (245, 243, 235)
    write_bmp(path, 160, 120, pixel)


ANIMATION_INI = """[ANIMATION]
FILE=FRAMES
INTERVAL=250

[FRAMES]
""" + "".join("CONNECT%d.BMP\n" % (n + 1) for n in range(CONNECT_FRAMES))
PORT_SCREEN = printer_screen("PORT", 1, [])
DONE_SCREEN = printer_screen("DONE", 1, [("FINISH_BTN", 620, "BUTTON_FINISH", "FINISH_EVENT", True)])

# The driver INF of the demo printer: its model line with the hardware ids it is detected by.
DEMO_INF = r"""[Version]
Signature="$Windows NT$"
Class=Printer
ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}
Provider=%BRIVANE%
DriverVer=06/01/2024,1.0.0.0

[Manufacturer]
%BRIVANE%=Brivane,NTx86,NTamd64

[Brivane.NTx86]
"Brivane XK-100 series"=BRXK100.GPD,USBPRINT\BrivaneXK-100D3A1,BRIVANE_XRLINK\XK100

[Brivane.NTamd64]
"Brivane XK-100 series"=BRXK100.GPD,USBPRINT\BrivaneXK-100D3A1,BRIVANE_XRLINK\XK100

[Strings]
BRIVANE="Brivane"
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
        "BUTTON_PORT": "Port...",
        "BUTTON_USB": "USB",
        "PRINTER_CAPTION": "Brivane Printer Setup - Printer",
        "PRINTER_TITLE": "How is your printer connected?",
        "PRINTER_LINE0": "USB: connect the printer with its cable when the next screen asks for it.",
        "PRINTER_LINE1": "Port: choose the port of a network or parallel printer from a list.",
        "CONNECT_CAPTION": "Brivane Printer Setup - Connect",
        "CONNECT_TITLE": "Connect your printer",
        "CONNECT_LINE0": "Connect the printer to this computer with a USB cable and turn it on.",
        "CONNECT_LINE1": "Setup goes on by itself once the printer has been found.",
        "PORT_CAPTION": "Brivane Printer Setup - Port",
        "PORT_TITLE": "Add a printer on a port",
        "PORT_LINE0": "Choose the port of your printer in the list.",
        "DONE_CAPTION": "Brivane Printer Setup - Done",
        "DONE_TITLE": "Printer set-up is complete",
        "DONE_LINE0": "Printer queue: %FRENDLYNAME%",
        "KVM0005": "< Back",
        "KVM0006": "Next >",
        "KVM2021": "Windows is still installing a device. Please wait until it has finished.",
        "KVM2101": "Printer port",
        "KVM2102": "Choose the port your printer is connected to.",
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
        "BUTTON_PORT": "Anschluss...",
        "BUTTON_USB": "USB",
        "PRINTER_CAPTION": "Brivane Druckereinrichtung - Drucker",
        "PRINTER_TITLE": "Wie ist Ihr Drucker angeschlossen?",
        "PRINTER_LINE0": "USB: Schlie\u00dfen Sie den Drucker mit dem Kabel an, wenn die n\u00e4chste Seite Sie dazu auffordert.",
        "PRINTER_LINE1": "Anschluss: W\u00e4hlen Sie den Anschluss eines Netzwerk- oder Paralleldruckers aus einer Liste.",
        "CONNECT_CAPTION": "Brivane Druckereinrichtung - Anschlie\u00dfen",
        "CONNECT_TITLE": "Schlie\u00dfen Sie Ihren Drucker an",
        "CONNECT_LINE0": "Verbinden Sie den Drucker mit einem USB-Kabel mit diesem Computer und schalten Sie ihn ein.",
        "CONNECT_LINE1": "Die Einrichtung geht von selbst weiter, sobald der Drucker gefunden ist.",
        "PORT_CAPTION": "Brivane Druckereinrichtung - Anschluss",
        "PORT_TITLE": "Drucker an einem Anschluss hinzuf\u00fcgen",
        "PORT_LINE0": "W\u00e4hlen Sie den Anschluss Ihres Druckers in der Liste.",
        "DONE_CAPTION": "Brivane Druckereinrichtung - Fertig",
        "DONE_TITLE": "Die Druckereinrichtung ist abgeschlossen",
        "DONE_LINE0": "Druckerwarteschlange: %FRENDLYNAME%",
        "KVM0005": "< Zur\u00fcck",
        "KVM0006": "Weiter >",
        "KVM2021": "Windows installiert noch ein Ger\u00e4t. Bitte warten Sie, bis es fertig ist.",
        "KVM2101": "Druckeranschluss",
        "KVM2102": "W\u00e4hlen Sie den Anschluss, an dem Ihr Drucker angeschlossen ist.",
    },
}


def message_ini(texts):
    lines = ["[STRING]", "CHARSET=1", "FONTNAME=Tahoma"]
    lines += ["%s=%s" % (key, text) for key, text in texts.items()]
    return "\n".join(lines) + "\n"


def main():
    global ROOT
    in_place = len(sys.argv) < 2
    if not in_place:
        ROOT = os.path.abspath(sys.argv[1])
    bitmaps = os.path.join(ROOT, "res", "bitmap")
    background(os.path.join(bitmaps, "BG_WELCOME.BMP"), (235, 241, 250), (200, 215, 240), (40, 90, 170))
    background(os.path.join(bitmaps, "BG_OPTIONS.BMP"), (240, 248, 240), (205, 230, 210), (30, 120, 80))
    background(os.path.join(bitmaps, "BG_PRINTER.BMP"), (245, 243, 235), (225, 215, 195), (150, 90, 30))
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
    write_ini(os.path.join(ROOT, "res", "screen", "printer.ini"), PRINTER_SCREEN)
    write_ini(os.path.join(ROOT, "res", "screen", "connect.ini"), CONNECT_SCREEN)
    write_ini(os.path.join(ROOT, "res", "screen", "port.ini"), PORT_SCREEN)
    write_ini(os.path.join(ROOT, "res", "screen", "done.ini"), DONE_SCREEN)
    anime = os.path.join(ROOT, "res", "anime", "connect")
    for n in range(CONNECT_FRAMES):
        connect_frame(os.path.join(anime, "CONNECT%d.BMP" % (n + 1)), n)
    write_ini(os.path.join(anime, "connect.ini"), ANIMATION_INI)
    os.makedirs(os.path.join(ROOT, "res", "driver"), exist_ok=True)
    with open(os.path.join(ROOT, "res", "driver", "BRXK100.INF"), "w", newline="\r\n") as f:
        f.write(DEMO_INF)
    for language, texts in MESSAGES.items():
        write_ini(os.path.join(ROOT, "res", "message", language, "message.ini"), message_ini(texts))
    if in_place:
        write_icon(os.path.join(ROOT, "..", "launcher", "shell", "res", "kelvor.ico"))


if __name__ == "__main__":
    main()
