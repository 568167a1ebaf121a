#!/usr/bin/env python3
"""Generates the demo installation medium (skin bitmaps, screen files, launcher INI, message
files, driver INF) into a folder; the build assembles the medium with it (target demo_medium).

  make_demo.py MEDIUM           the medium's generated files into the folder MEDIUM
  make_demo.py --icon FILE      the launcher's icon (launcher/shell/res/kelvor.ico) into FILE
"""
import os
import struct
import sys

ROOT = None  # the medium's folder, set by main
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


def progress_background(path):
    """The download window's background: a light gradient under a blue band, framed."""
    width, height = 478, 160

    def pixel(x, y):
        if x < 2 or y < 2 or x >= width - 2 or y >= height - 2:
            return (40, 90, 170)
        if y < 8:
            return (40, 90, 170)
        return mix((250, 252, 255), (215, 228, 245), y / height)
    write_bmp(path, width, height, pixel)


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


def write_multi_icon(path, images):
    """An icon file with one opaque 32-bit image per (size, pixel function)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    entries, bodies = b"", b""
    offset = 6 + 16 * len(images)
    for size, pixel in images:
        pixels = bytearray()
        for y in range(size - 1, -1, -1):
            for x in range(size):
                r, g, b = pixel(x, y, size)
                pixels += bytes((b, g, r, 255))
        mask = b"\0" * (((size + 31) // 32) * 4 * size)
        info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
        body = info + pixels + mask
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
        bodies += body
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + entries + bodies)


def check_box_icon(on):
    def pixel(x, y, size):
        if x in (1, size - 2) and 1 <= y <= size - 2 or y in (1, size - 2) and 1 <= x <= size - 2:
            return (30, 60, 130)
        if x in (0, size - 1) or y in (0, size - 1):
            return (255, 255, 255)
        # A tick from the lower left up to the right.
        if on and (abs(y - (x + 4)) <= 1 and 3 <= x <= 6 or abs(y - (17 - x)) <= 1 and 6 <= x <= 12):
            return (20, 130, 40)
        return (255, 255, 255)
    return pixel


def printer_icon(x, y, size):
    """A printer: grey body, white paper on top, a green light."""
    u = size / 16.0
    if 4 * u <= x < 12 * u and 1 * u <= y < 6 * u:
        return (255, 255, 255) if x not in (int(4 * u), int(12 * u) - 1) else (120, 120, 120)
    if 1 * u <= x < 15 * u and 6 * u <= y < 12 * u:
        if 11 * u <= x < 13 * u and 7 * u <= y < 9 * u:
            return (40, 200, 60)
        return (90, 100, 120)
    if 4 * u <= x < 12 * u and 12 * u <= y < 15 * u:
        return (255, 255, 255)
    return (235, 241, 250)


def check_mark(path):
    """The step progress's check mark: green on magenta (transparent)."""
    def pixel(x, y):
        if abs(y - (x + 3)) <= 1 and 1 <= x <= 4 or abs(y - (12 - x)) <= 1 and 4 <= x <= 10:
            return (30, 170, 60)
        return MAGENTA
    write_bmp(path, 12, 12, pixel)


def logo(path):
    """The maker's band: a blue ribbon with a lighter wave, stretched over its AREA."""
    def pixel(x, y):
        wave = 10 + int(6 * ((x % 40) / 20.0 - 1) ** 2)
        return (255, 255, 255) if abs(y - wave) <= 1 else (40, 90, 170) if y < 16 else (70, 140, 230)
    write_bmp(path, 120, 32, pixel)


def animation_frames(folder):
    """Eight frames of a sheet of paper moving through a printer, 64 by 40, and the INI that plays
    them every 150 milliseconds."""
    names = []
    for n in range(8):
        def pixel(x, y, n=n):
            if 8 <= x < 56 and 14 <= y < 30:
                return (90, 100, 120)
            top = 2 + n * 4
            if 18 <= x < 46 and top <= y < top + 10 and not (14 <= y < 30):
                return (255, 255, 255)
            if 18 <= x < 46 and top <= y < top + 10:
                return (200, 205, 215)
            return (235, 241, 250)
        name = "frame%d.bmp" % (n + 1)
        write_bmp(os.path.join(folder, name), 64, 40, pixel)
        names.append(name)
    write_ini(os.path.join(folder, "printing.ini"),
              "[ANIMATION]\nFILE=FRAMES\nINTERVAL=150\n[FRAMES]\n; one sheet through the printer\n" +
              "\n".join(names) + "\n")


LICENCES = {
    "English": r"""{\rtf1\ansi\deff0{\fonttbl{\f0 Tahoma;}}\fs18
{\b Licence agreement for the Brivane printer software}\par\par
This demo medium installs nothing. The text stands for the licence that a real medium shows 
before its software is installed.\par\par
{\b 1. Use.} You may use the software with the printers of the maker.\par
{\b 2. Copies.} You may keep one copy of the software for safe keeping.\par
{\b 3. No warranty.} The software is provided as it is.\par\par
Scroll down to read the whole agreement, then accept it below to continue.\par
\par Line for scrolling.\par Line for scrolling.\par Line for scrolling.\par Line for scrolling.\par 
Line for scrolling.\par Line for scrolling.\par End of the agreement.\par}
""",
    "German": r"""{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Tahoma;}}\fs18
{\b Lizenzvertrag f\'fcr die Brivane Druckersoftware}\par\par
Dieses Vorf\'fchrmedium installiert nichts. Der Text steht f\'fcr den Lizenzvertrag, den ein 
echtes Medium vor der Installation zeigt.\par\par
{\b 1. Nutzung.} Sie d\'fcrfen die Software mit den Druckern des Herstellers nutzen.\par
{\b 2. Kopien.} Sie d\'fcrfen eine Sicherungskopie behalten.\par
{\b 3. Keine Gew\'e4hr.} Die Software wird so geliefert, wie sie ist.\par\par
Lesen Sie den ganzen Vertrag und stimmen Sie unten zu, um fortzufahren.\par
\par Zeile zum Bl\'e4ttern.\par Zeile zum Bl\'e4ttern.\par Zeile zum Bl\'e4ttern.\par 
Zeile zum Bl\'e4ttern.\par Ende des Vertrags.\par}
""",
}


LAUNCHER_INI = r"""; Demo medium of the setup launcher in English and German: a language choice, a welcome, a
; licence to accept, the setup type, the items to install and the folder (every control kind);
; from the items screen, software from the web: scripts/run serves two applications from a loopback
; web server beside the manual on the medium, downloads them with the download window, checks their
; publisher and runs their setup programs; the software installed under the progress window (two
; demo installers, a message dialog, the read-me); then the printer: plugged in through USB
; (detected as it arrives) or on a port chosen from the spooler's list.
[KELVOR]
SCRIPT=DEMO_SCRIPT
IMECTRL=0
; The publisher whose signature downloaded programs must carry (written by scripts/run).
PUBLISHER_SHA256=`%SRC%\web\demo.ini;PUBLISHER;SHA256`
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
LICENCE_PROC=
OPTIONS_PROC=
ITEMS_PROC=
FOLDER_PROC=
INSTALL_PROC=
PRINTER_PROC=
INSTALL_DETECTPRINTER_PROC=
PORT_PROC=
DONE_PROC=
WEB_PROC=
WEB_RESULT_PROC=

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

; The items of the item screen: text, reading, whether the user may change it, whether it is
; chosen, size in MB and tooltip. The first row follows the setup type (typical: always chosen).
[DEMO_DEFAULTS]
%AGREED%=0
%LICENCE_OK%=0
%SETUPTYPE%=TYPICAL
%InstallFlow%=Typical
%SHORTCUT%=1
%INSTALLDIR%=C:\Program Files\Brivane Demo
%GROUP%=0
%DRIVER.TEXT%=`%MESSAGE%;STRING;ITEM_DRIVER`
%DRIVER.CANSELECT%=1
%DRIVER.SELECT%=1
%DRIVER.SIZE%=48
%DRIVER.TOOLTIP%=`%MESSAGE%;STRING;TIP_DRIVER`
%MORDEX.TEXT%=`%MESSAGE%;STRING;ITEM_PACKAGE`
%MORDEX.CANSELECT%=1
%MORDEX.SELECT%=1
%MORDEX.SIZE%=120
%MORDEX.TOOLTIP%=`%MESSAGE%;STRING;TIP_PACKAGE`
%SCANVELL.TEXT%=`%MESSAGE%;STRING;ITEM_SCANNER`
%SCANVELL.CANSELECT%=1
%SCANVELL.SELECT%=0
%SCANVELL.SIZE%=64
%SCANVELL.TOOLTIP%=`%MESSAGE%;STRING;TIP_SCANNER`
%VESSARI.TEXT%=`%MESSAGE%;STRING;ITEM_READER`
%VESSARI.RUBI%=`%MESSAGE%;STRING;ITEM_READER_RUBI`
%VESSARI.CANSELECT%=1
%VESSARI.SELECT%=0
%VESSARI.SIZE%=35
%VESSARI.TOOLTIP%=`%MESSAGE%;STRING;TIP_READER`
%MANUAL.TEXT%=`%MESSAGE%;STRING;ITEM_MANUAL`
%MANUAL.CANSELECT%=0
%MANUAL.SELECT%=1
%MANUAL.SIZE%=12
%MANUAL.TOOLTIP%=`%MESSAGE%;STRING;TIP_MANUAL`

[WELCOME_AGREE]
LET=REMEMBER_AGREE

[REMEMBER_AGREE]
%AGREED%=%LPARAM%

[WELCOME_NEXT]
END=NEXT

[DEMO_CANCEL]
END=END

[GO_BACK]
END=PREV

[GO_NEXT]
END=NEXT

[LICENCE_PROC]
SCREEN=%SCREEN%\licence.ini
ACCEPT_EVENT=LICENCE_ACCEPT
BACK_EVENT=GO_BACK
NEXT_EVENT=LICENCE_NEXT

[LICENCE_ACCEPT]
LET=REMEMBER_LICENCE

[REMEMBER_LICENCE]
%LICENCE_OK%=%LPARAM%

; Next leads on only once the licence is accepted.
[LICENCE_NEXT]
IF=LICENCE_ACCEPTED
END=NEXT
ENDIF

[LICENCE_ACCEPTED]
IF=%LICENCE_OK%,1

[OPTIONS_PROC]
SCREEN=%SCREEN%\options.ini
BACK_EVENT=GO_BACK
NEXT_EVENT=GO_NEXT
TYPICAL_EVENT=OPTIONS_TYPICAL
CUSTOM_EVENT=OPTIONS_CUSTOM
SHORTCUT_EVENT=OPTIONS_SHORTCUT

[OPTIONS_TYPICAL]
LET=SET_TYPICAL

[SET_TYPICAL]
%SETUPTYPE%=TYPICAL
%InstallFlow%=Typical

[OPTIONS_CUSTOM]
LET=SET_CUSTOM

[SET_CUSTOM]
%SETUPTYPE%=CUSTOM
%InstallFlow%=Choice

[OPTIONS_SHORTCUT]
LET=SET_SHORTCUT

[SET_SHORTCUT]
%SHORTCUT%=%LPARAM%

[ITEMS_PROC]
SCREEN=%SCREEN%\items.ini
BACK_EVENT=GO_BACK
NEXT_EVENT=GO_NEXT
WEB_EVENT=WEB_OPEN

[WEB_OPEN]
END=WEB_PROC

; Software from the web: the item list of the disc document and the web (no document or no
; server: the screen says so), chosen in the list view, downloaded with the download window, and
; the setup programs of the packages run once their publisher is checked.
[WEB_PROC]
INITIALIZE=WEB_INIT
SCREEN=%SCREEN%\web.ini
BACK_EVENT=WEB_BACK
DOWNLOAD_EVENT=WEB_DOWNLOAD
DL_FINISH_EVENT=WEB_FINISHED
LISTSELECT_EVENT=WEB_SELECTED

[WEB_INIT]
LET=WEB_DEFAULTS
INITITEM=1
IF=WEB_OFFLINE
LET=WEB_NONE
ENDIF
ITEMINFO=1

[WEB_OFFLINE]
IF=%NO_WEBCONECTED%,1

[WEB_DEFAULTS]
%ONLINEFLAG%=1
%WEB_STATE%=`%MESSAGE%;STRING;WEB_READY`
%PhotoPrint.TEXT%=`%MESSAGE%;STRING;ITEM_PHOTO`
%PhotoPrint.CANSELECT%=1
%PhotoPrint.SELECT%=1
%PhotoPrint.TOOLTIP%=`%MESSAGE%;STRING;TIP_PHOTO`
%LabelEditor.TEXT%=`%MESSAGE%;STRING;ITEM_LABEL`
%LabelEditor.CANSELECT%=1
%LabelEditor.SELECT%=1
%LabelEditor.TOOLTIP%=`%MESSAGE%;STRING;TIP_LABEL`

[WEB_NONE]
%WEB_STATE%=`%MESSAGE%;STRING;WEB_OFFLINE`

[WEB_SELECTED]
ITEMINFO=1

[WEB_BACK]
END=ITEMS_PROC

[WEB_DOWNLOAD]
LET=WEB_DOWNLOADING
APPDOWNLOADDLG=TRUE

[WEB_DOWNLOADING]
%DL_FAILED%=0
; The download window's title is the install window's message, of this item.
%ITEM%=`%MESSAGE%;STRING;ITEM_WEB`
%WEB_STATE%=`%MESSAGE%;STRING;WEB_DOWNLOADING`

; The download window closes; every chosen package's setup program runs.
[WEB_FINISHED]
APPDOWNLOADDLG=FALSE
LET=WEB_EXITS
IF=PHOTO_CHOSEN
UNZIPINSTALL=WEB_RUN_PHOTO
LET=WEB_PHOTO_EXIT
ENDIF
IF=LABEL_CHOSEN
UNZIPINSTALL=WEB_RUN_LABEL
LET=WEB_LABEL_EXIT
ENDIF
LET=WEB_RESULT
END=WEB_RESULT_PROC

; The same screen again with the outcome (the procedure's screen shows the main window again).
[WEB_RESULT_PROC]
SCREEN=%SCREEN%\web.ini
BACK_EVENT=WEB_BACK
DOWNLOAD_EVENT=WEB_DOWNLOAD
DL_FINISH_EVENT=WEB_FINISHED
LISTSELECT_EVENT=WEB_SELECTED

[PHOTO_CHOSEN]
IF=%PhotoPrint.SELECT%,1

[LABEL_CHOSEN]
IF=%LabelEditor.SELECT%,1

[WEB_EXITS]
%EXITCODE%=-
%PHOTO_EXIT%=-
%LABEL_EXIT%=-

[WEB_RUN_PHOTO]
APPID=PhotoPrint_DL
FILE=setup.exe
OPTION=exit 0

[WEB_RUN_LABEL]
APPID=LabelEditor_DL
FILE=setup.exe
OPTION=exit 0

[WEB_PHOTO_EXIT]
%PHOTO_EXIT%=%EXITCODE%

[WEB_LABEL_EXIT]
%LABEL_EXIT%=%EXITCODE%

[WEB_RESULT]
%WEB_STATE%=`%MESSAGE%;STRING;WEB_DONE`

[FOLDER_PROC]
SCREEN=%SCREEN%\folder.ini
FOLDER_EVENT=FOLDER_CHANGED
DEFAULT_EVENT=FOLDER_DEFAULT
GROUP_EVENT=GROUP_CHOSEN
BACK_EVENT=GO_BACK
NEXT_EVENT=GO_NEXT

[FOLDER_CHANGED]
LET=REMEMBER_FOLDER

[REMEMBER_FOLDER]
%INSTALLDIR%=%LPARAM%

; The default folder again: the screen is built anew with it.
[FOLDER_DEFAULT]
LET=DEFAULT_FOLDER
REDRAW

[DEFAULT_FOLDER]
%INSTALLDIR%=C:\Program Files\Brivane Demo

[GROUP_CHOSEN]
LET=REMEMBER_GROUP

[REMEMBER_GROUP]
%GROUP%=%LPARAM%

; The software: Install runs the two demo installers under the install-progress window, then asks
; in a message dialog whether to show the read-me; Read me shows it at any time.
[INSTALL_PROC]
SCREEN=%SCREEN%\install.ini
BACK_EVENT=GO_BACK
README_EVENT=SHOW_README
START_EVENT=INSTALL_START
NEXT_EVENT=GO_NEXT

[INSTALL_START]
LET=INSTALL_FIRST
CREATEPROGRESSDLG=TRUE
APPL=RUN_DRIVER
LET=INSTALL_SECOND
UPDATEPROGRESSDLG=STEP
APPL=RUN_TOOLS
LET=INSTALL_FINISHED
UPDATEPROGRESSDLG=STEP
PAUSE=700
CREATEPROGRESSDLG=FALSE
MESSAGE=INSTALLED_MESSAGE
IF=WANTS_README
OPENREADME=README
ENDIF
END=INSTALL_PROC

[INSTALL_FIRST]
%ITEM%=`%MESSAGE%;STRING;ITEM_DRIVER`
%TASKBARTITLE%=`%MESSAGE%;STRING;INSTALL_STEP1`
%PROGRESS%=10

[INSTALL_SECOND]
%ITEM%=`%MESSAGE%;STRING;ITEM_PACKAGE`
%TASKBARTITLE%=`%MESSAGE%;STRING;INSTALL_STEP2`
%PROGRESS%=55

[INSTALL_FINISHED]
%TASKBARTITLE%=`%MESSAGE%;STRING;INSTALL_STEP3`
%PROGRESS%=100

[RUN_DRIVER]
FILE=%SRC%\res\setup\DemoDriverSetup.exe
OPTION=/TIME 2500 /DIR "%INSTALLDIR%\Driver"
CANCEL=TRUE

[RUN_TOOLS]
FILE=%SRC%\res\setup\DemoToolsSetup.exe
OPTION=/TIME 2500 /DIR "%INSTALLDIR%\Tools"
CANCEL=TRUE

[INSTALLED_MESSAGE]
TEXT=`%MESSAGE%;STRING;INSTALLED_TEXT`
CAPTION=`%MESSAGE%;STRING;INSTALLED_CAPTION`
BUTTON1=`%MESSAGE%;STRING;BUTTON_README`
BUTTON2=`%MESSAGE%;STRING;BUTTON_LATER`

[WANTS_README]
IF=%LPARAM%,1

[SHOW_README]
OPENREADME=README

[README]
FILE=%SRC%\res\message\%LANG%\readme.txt

[PRINTER_PROC]
SCREEN=%SCREEN%\printer.ini
BACK_EVENT=PRINTER_BACK
USB_EVENT=PRINTER_USB
NETWORK_EVENT=PRINTER_NETWORK
CANCEL_EVENT=DEMO_CANCEL

[PRINTER_BACK]
END=FOLDER_PROC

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

STEPS_PANE = r"""
[STEPS_PAIN]
AREA=0,72,189,430
CONTROL=STEPS

[STEPS]
CLASS=KELVOR_PROGRESS
AREA=0,8,189,350
FONTSIZE=11
FONTFACE=Tahoma
FONTCOLOR=40,90,170
FONTGRAYCOLOR=140,150,170
FONTSTEPCOLOR=20,40,90
FONTITEMCOLOR=255,255,255
STEP1TEXT=`%MESSAGE%;STRING;STEP1_TITLE`
STEP1CAPTION=`%MESSAGE%;STRING;STEP1_CAPTION`
STEP2TEXT=`%MESSAGE%;STRING;STEP2_TITLE`
STEP2CAPTION=`%MESSAGE%;STRING;STEP2_CAPTION`
STEP3TEXT=`%MESSAGE%;STRING;STEP3_TITLE`
STEP3CAPTION=`%MESSAGE%;STRING;STEP3_CAPTION`
STEP4TEXT=`%MESSAGE%;STRING;STEP4_TITLE`
STEP4CAPTION=`%MESSAGE%;STRING;STEP4_CAPTION`
STEPNUM=4
"""


def steps_pane(step, items="", item=""):
    """The step column of a screen: the current step, its items and the current item."""
    text = STEPS_PANE + "STEP=%d\n" % step
    if items:
        text += "STEPITEM=%s\nITEM=%s\n" % (items, item)
    return text


BUTTONS_BACK_NEXT = r"""
[BUTTON_PAIN]
AREA=20,440,769,500
CONTROL=BACK_BTN,NEXT_BTN

[BACK_BTN]
CLASS=KELVOR_BUTTON
AREA=480,10,600,42
TEXT=`%MESSAGE%;STRING;BUTTON_BACK`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
EVENT=BACK_EVENT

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

LICENCE_SCREEN = r"""[SCREEN]
CAPTION=`%MESSAGE%;STRING;LICENCE_CAPTION`
BACKGROUND=BACK
PAIN=STEPS_PAIN,BODY_PAIN,BUTTON_PAIN

[BACK]
FILE=%BITMAP%\BG_WELCOME.BMP
FILLTYPE=STRETCH

[LICENCE_ACCEPTED]
IF=%LICENCE_OK%,1

[BODY_PAIN]
AREA=200,80,769,430
CONTROL=TITLE,LICENCE,FRAME,ACCEPT,ACCEPT_NOTE

[TITLE]
CLASS=KELVOR_TEXT
AREA=10,0,560,34
TEXT=`%MESSAGE%;STRING;LICENCE_TITLE`
FONTSIZE=16
FONTBOLD=TRUE
TEXTCOLOR=20,40,90

; The frame is listed after the text it surrounds: windows stack in creation order, the first on top.
[LICENCE]
CLASS=KELVOR_RICHTEXT
AREA=14,48,551,272
FILE=%SRC%\res\message\%LANG%\licence.rtf
FONTFACE=Tahoma
FONTSIZE=10

[FRAME]
CLASS=KELVOR_FRAME
AREA=4,38,561,282
FRAMECOLOR=40,90,170
FRAMESHADOW=200,215,240

[ACCEPT]
CLASS=KELVOR_CHECKBOX
AREA=10,296,560,320
TEXT=`%MESSAGE%;STRING;LICENCE_ACCEPT`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
FLAG=LICENCE_ACCEPTED
EVENT=ACCEPT_EVENT

[ACCEPT_NOTE]
CLASS=KELVOR_TEXT
AREA=36,326,560,346
TEXT=`%MESSAGE%;STRING;LICENCE_NOTE`
FONTSIZE=9
TEXTCOLOR=110,110,110
""" + steps_pane(1, "`%MESSAGE%;STRING;STEP1_ITEM1`,`%MESSAGE%;STRING;STEP1_ITEM2`",
                 "`%MESSAGE%;STRING;STEP1_ITEM2`") + BUTTONS_BACK_NEXT

ITEMS_SCREEN = r"""[SCREEN]
CAPTION=`%MESSAGE%;STRING;ITEMS_CAPTION`
BACKGROUND=BACK
PAIN=STEPS_PAIN,BODY_PAIN,BUTTON_PAIN

[BACK]
FILE=%BITMAP%\BG_OPTIONS.BMP
FILLTYPE=STRETCH

[BODY_PAIN]
AREA=200,80,769,430
CONTROL=PRINTER_ICON,TITLE,INTRO,ITEMS,WEB_BTN

[PRINTER_ICON]
CLASS=KELVOR_ICON
AREA=10,0,60,50
FILE=%BITMAP%\printer.ico
ICONSIZE=LARGE

[TITLE]
CLASS=KELVOR_TEXT
AREA=70,8,560,40
TEXT=`%MESSAGE%;STRING;ITEMS_TITLE`
FONTSIZE=16
FONTBOLD=TRUE
TEXTCOLOR=20,40,90

[INTRO]
CLASS=KELVOR_TEXT
AREA=10,58,560,116
TEXT=`%MESSAGE%;STRING;ITEMS_INTRO`
FONTSIZE=10
TEXTCOLOR=30,30,30

[ITEMS]
CLASS=KELVOR_LISTVIEW
AREA=10,124,559,300
TEXT=DRIVER,MORDEX,SCANVELL,VESSARI,MANUAL
FONTFACE=Tahoma
FONTSIZE=10

[WEB_BTN]
CLASS=KELVOR_BUTTON
AREA=10,310,130,342
TEXT=`%MESSAGE%;STRING;BUTTON_WEB`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
EVENT=WEB_EVENT
""" + steps_pane(3) + BUTTONS_BACK_NEXT

WEB_SCREEN = r"""[SCREEN]
CAPTION=`%MESSAGE%;STRING;WEB_CAPTION`
BACKGROUND=BACK
PAIN=BODY_PAIN,BUTTON_PAIN

[BACK]
FILE=%BITMAP%\BG_OPTIONS.BMP
FILLTYPE=STRETCH

[BODY_PAIN]
AREA=40,40,749,430
CONTROL=TITLE,INTRO,ITEMS,STATE

[TITLE]
CLASS=KELVOR_TEXT
AREA=10,8,700,40
TEXT=`%MESSAGE%;STRING;WEB_TITLE`
FONTSIZE=16
FONTBOLD=TRUE
TEXTCOLOR=20,40,90

[INTRO]
CLASS=KELVOR_TEXT
AREA=10,48,700,96
TEXT=`%MESSAGE%;STRING;WEB_INTRO`
FONTSIZE=10
TEXTCOLOR=30,30,30

[ITEMS]
CLASS=KELVOR_LISTVIEW
AREA=10,104,699,250
TEXT=MANUAL,%ITEMLIST_APPL%
FONTFACE=Tahoma
FONTSIZE=10

[STATE]
CLASS=KELVOR_TEXT
AREA=10,262,700,380
TEXT=%WEB_STATE%
FONTSIZE=10
TEXTCOLOR=20,40,90

[BUTTON_PAIN]
AREA=20,440,769,500
CONTROL=BACK_BTN,DOWNLOAD_BTN

[BACK_BTN]
CLASS=KELVOR_BUTTON
AREA=480,10,600,42
TEXT=`%MESSAGE%;STRING;BUTTON_BACK`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
EVENT=BACK_EVENT

[DOWNLOAD_BTN]
CLASS=KELVOR_BUTTON
AREA=620,10,740,42
TEXT=`%MESSAGE%;STRING;BUTTON_DOWNLOAD`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
DEFAULTBTN=1
EVENT=DOWNLOAD_EVENT
"""

FOLDER_SCREEN = r"""[SCREEN]
CAPTION=`%MESSAGE%;STRING;FOLDER_CAPTION`
BACKGROUND=BACK
PAIN=STEPS_PAIN,BODY_PAIN,BUTTON_PAIN

[BACK]
FILE=%BITMAP%\BG_OPTIONS.BMP
FILLTYPE=STRETCH

[BODY_PAIN]
AREA=200,80,769,430
CONTROL=TITLE,BAND,FOLDER_LABEL,FOLDER,DEFAULT_BTN,GROUP_LABEL,GROUP,PRINTING,READY,LOGO

[TITLE]
CLASS=KELVOR_TEXT
AREA=10,6,560,36
TEXT=`%MESSAGE%;STRING;FOLDER_TITLE`
FONTSIZE=16
FONTBOLD=TRUE
TEXTCOLOR=20,40,90

[BAND]
CLASS=KELVOR_BGCOLOR
AREA=0,0,569,42
BGWINDOW_COLOR=220,232,248

[FOLDER_LABEL]
CLASS=KELVOR_TEXT
AREA=10,60,560,80
TEXT=`%MESSAGE%;STRING;FOLDER_LABEL`
FONTSIZE=10
TEXTCOLOR=30,30,30

[FOLDER]
CLASS=KELVOR_STANDARDEDITBOX
AREA=10,84,430,108
TEXT=%INSTALLDIR%
FONTFACE=Tahoma
FONTSIZE=10
EVENT=FOLDER_EVENT

[DEFAULT_BTN]
CLASS=KELVOR_STANDARDBUTTON
AREA=440,83,560,109
TEXT=`%MESSAGE%;STRING;BUTTON_DEFAULT`
FONTFACE=Tahoma
FONTSIZE=10
EVENT=DEFAULT_EVENT

[GROUP_LABEL]
CLASS=KELVOR_TEXT
AREA=10,128,300,148
TEXT=`%MESSAGE%;STRING;GROUP_LABEL`
FONTSIZE=10
TEXTCOLOR=30,30,30

[GROUP]
CLASS=KELVOR_LISTBOX
AREA=10,152,300,228
TEXT=`%MESSAGE%;STRING;GROUP1`,`%MESSAGE%;STRING;GROUP2`,`%MESSAGE%;STRING;GROUP3`
DEFAULT=`%MESSAGE%;STRING;GROUP1`
FONTFACE=Tahoma
FONTSIZE=10
EVENT=GROUP_EVENT

[PRINTING]
CLASS=KELVOR_ANIMETION
AREA=330,156,393,195
FILE=%SRC%\res\anime\printing.ini

[READY]
CLASS=KELVOR_TEXT
AREA=404,164,560,200
TEXT=`%MESSAGE%;STRING;FOLDER_READY`
FONTSIZE=10
TEXTCOLOR=30,30,30

[LOGO]
CLASS=KELVOR_BITMAP
AREA=330,250,559,281
FILE=%BITMAP%\LOGO.BMP
""" + steps_pane(4, "`%MESSAGE%;STRING;STEP4_ITEM1`,`%MESSAGE%;STRING;STEP4_ITEM2`,`%MESSAGE%;STRING;STEP4_ITEM3`",
                 "`%MESSAGE%;STRING;STEP4_ITEM1`") + r"""
[BUTTON_PAIN]
AREA=20,440,769,500
CONTROL=BACK_BTN,NEXT_BTN

[BACK_BTN]
CLASS=KELVOR_BUTTON
AREA=480,10,600,42
TEXT=`%MESSAGE%;STRING;BUTTON_BACK`
BUTTONCOLOR=BLUE
BUTTONSIZE=M
TRANSPARENTCOLOR=FF00FF
EVENT=BACK_EVENT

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

WELCOME_SCREEN = r"""[SCREEN]
CAPTION=`%MESSAGE%;STRING;WELCOME_CAPTION`
BACKGROUND=BACK
PAIN=BODY_PAIN,BUTTON_PAIN

[BACK]
FILE=%BITMAP%\BG_WELCOME.BMP
FILLTYPE=STRETCH

[BODY_PAIN]
AREA=20,80,769,430
CONTROL=PRINTER_ICON,TITLE,INTRO,AGREE,HELPNOTE,SYSTEMNOTE

[PRINTER_ICON]
CLASS=KELVOR_ICON
AREA=10,0,50,40
FILE=%BITMAP%\printer.ico
ICONSIZE=MEDIUM

[TITLE]
CLASS=KELVOR_TEXT
AREA=56,0,740,40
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
PAIN=STEPS_PAIN,TYPE_PAIN,EXTRA_PAIN,BUTTON_PAIN

[BACK]
FILE=%BITMAP%\BG_OPTIONS.BMP
FILLTYPE=STRETCH

[IS_TYPICAL]
IF=%SETUPTYPE%,TYPICAL

[IS_CUSTOM]
IF=%SETUPTYPE%,CUSTOM

[HAS_SHORTCUT]
IF=%SHORTCUT%,1

[TYPE_PAIN]
AREA=200,80,480,430
CONTROL=TYPE_TITLE,TYPICAL,CUSTOM,MINIMAL

[TYPE_TITLE]
CLASS=KELVOR_TEXT
AREA=10,0,270,30
TEXT=`%MESSAGE%;STRING;OPTIONS_TYPE`
FONTSIZE=14
FONTBOLD=TRUE
TEXTCOLOR=20,40,90

[TYPICAL]
CLASS=KELVOR_RADIOBUTTON
AREA=10,50,270,74
TEXT=`%MESSAGE%;STRING;OPTIONS_TYPICAL`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
FLAG=IS_TYPICAL
EVENT=TYPICAL_EVENT

[CUSTOM]
CLASS=KELVOR_RADIOBUTTON
AREA=10,90,270,114
TEXT=`%MESSAGE%;STRING;OPTIONS_CUSTOM`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
FLAG=IS_CUSTOM
EVENT=CUSTOM_EVENT

[MINIMAL]
CLASS=KELVOR_RADIOBUTTON
AREA=10,130,270,154
TEXT=`%MESSAGE%;STRING;OPTIONS_MINIMAL`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
ENABLE=FALSE
EVENT=MINIMAL_EVENT

[EXTRA_PAIN]
AREA=490,80,769,430
CONTROL=EXTRA_TITLE,SHORTCUT,MANUAL

[EXTRA_TITLE]
CLASS=KELVOR_TEXT
AREA=10,0,270,30
TEXT=`%MESSAGE%;STRING;OPTIONS_EXTRAS`
FONTSIZE=14
FONTBOLD=TRUE
TEXTCOLOR=20,40,90

[SHORTCUT]
CLASS=KELVOR_CHECKBOX
AREA=10,50,270,74
TEXT=`%MESSAGE%;STRING;OPTIONS_SHORTCUT`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
FLAG=HAS_SHORTCUT
EVENT=SHORTCUT_EVENT

[MANUAL]
CLASS=KELVOR_CHECKBOX
AREA=10,90,270,130
TEXT=`%MESSAGE%;STRING;OPTIONS_MANUAL`
FONTSIZE=11
TEXTCOLOR=30,30,30
TRANSPARENTCOLOR=FF00FF
FLAG=TRUE
ENABLE=FALSE
""" + steps_pane(2) + BUTTONS_BACK_NEXT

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


INSTALL_SCREEN = printer_screen("INSTALL", 2, [
    ("BACK_BTN", 200, "BUTTON_BACK", "BACK_EVENT"), ("README_BTN", 340, "BUTTON_README", "README_EVENT"),
    ("START_BTN", 480, "BUTTON_INSTALL", "START_EVENT", True), ("NEXT_BTN", 620, "BUTTON_NEXT", "NEXT_EVENT")])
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
        "BUTTON_DEFAULT": "Default",
        "LICENCE_CAPTION": "Brivane Printer Setup - Licence",
        "LICENCE_TITLE": "Licence agreement",
        "LICENCE_ACCEPT": "I accept the licence agreement",
        "LICENCE_NOTE": "Next leads on once the agreement is accepted.",
        "ITEMS_CAPTION": "Brivane Printer Setup - Software",
        "ITEMS_TITLE": "Choose the software to install",
        "ITEMS_INTRO": "Click an item to choose it or leave it out. The printer driver is part of every "
                       "typical setup. Choose Custom on the previous screen to leave it out.",
        "ITEM_DRIVER": "Printer driver",
        "ITEM_PACKAGE": "Printer driver package",
        "ITEM_SCANNER": "Scanner driver",
        "ITEM_READER": "Document reader",
        "ITEM_READER_RUBI": "with text recognition",
        "ITEM_MANUAL": "User manual",
        "TIP_DRIVER": "Prints from every program of this computer.",
        "TIP_PACKAGE": "The driver with the maker's printing settings.",
        "TIP_SCANNER": "Scans from the printer's scanner glass.",
        "TIP_READER": "Turns scans into text and brings the driver package and the scanner driver along.",
        "TIP_MANUAL": "Always installed.",
        "FOLDER_CAPTION": "Brivane Printer Setup - Folder",
        "FOLDER_TITLE": "Where to install",
        "FOLDER_LABEL": "Installation folder",
        "GROUP_LABEL": "Start menu group",
        "GROUP1": "Brivane",
        "GROUP2": "Brivane Printers",
        "GROUP3": "Tools",
        "FOLDER_READY": "Ready to install.",
        "STEP1_TITLE": "Step 1",
        "STEP1_CAPTION": "Licence",
        "STEP1_ITEM1": "Read",
        "STEP1_ITEM2": "Accept",
        "STEP2_TITLE": "Step 2",
        "STEP2_CAPTION": "Setup type",
        "STEP3_TITLE": "Step 3",
        "STEP3_CAPTION": "Software",
        "STEP4_TITLE": "Step 4",
        "STEP4_CAPTION": "Install",
        "STEP4_ITEM1": "Folder",
        "STEP4_ITEM2": "Copy files",
        "STEP4_ITEM3": "Finish",
        "KVM0101": "Brivane Printer Setup",
        "KVM1307": "%s MB",
        "KVM1702": "The download takes a few minutes.",
        "ITEM_WEB": "software from the web",
        "KVM1711": "Downloading the chosen software",
        "KVM1712": "Estimating the time left...",
        "KVM1713": "About %d minutes left",
        "KVM1021": "The list of software on the web needs your proxy login.",
        "KVM2474": "The download needs your proxy login.",
        "KVM2585": "Proxy login",
        "BUTTON_WEB": "From the web",
        "BUTTON_DOWNLOAD": "Download",
        "WEB_CAPTION": "Brivane Printer Setup - Software from the web",
        "WEB_TITLE": "Software from the web",
        "WEB_INTRO": "The manual comes from this medium and the two applications from the maker's web "
                     "site. Choose them and click Download.",
        "WEB_READY": "Ready to download.",
        "WEB_OFFLINE": "The web site cannot be reached: only the software of the medium is offered.",
        "WEB_DOWNLOADING": "Downloading...",
        "WEB_DONE": "Setup programs run - Photo Print: %PHOTO_EXIT% - Label Editor: %LABEL_EXIT% (exit codes: a dash "
                    "when not run). Download failed: %DL_FAILED%.",
        "ITEM_PHOTO": "Photo Print (from the web)",
        "ITEM_LABEL": "Label Editor (from the web)",
        "TIP_PHOTO": "Prints photos borderless.",
        "TIP_LABEL": "Designs labels and stickers.",
        "KVM1454": "The printer driver is part of every typical setup.",
        "KVM1681": "Brivane Printer Setup",
        "KVM1682": "This item is always installed.",
        "BUTTON_PORT": "Port...",
        "BUTTON_USB": "USB",
        "INSTALL_CAPTION": "Brivane Printer Setup - Install",
        "INSTALL_TITLE": "Install the software",
        "INSTALL_LINE0": "Install runs the two demo installers of this medium under the progress window.",
        "INSTALL_LINE1": "Read me shows the notes of the medium. Next leads on to the printer.",
        "INSTALL_STEP1": "Step 1 of 2",
        "INSTALL_STEP2": "Step 2 of 2",
        "INSTALL_STEP3": "Done",
        "INSTALLED_CAPTION": "Software installed",
        "INSTALLED_TEXT": "The printer driver and the tools are installed. Do you want to read the notes now?",
        "BUTTON_INSTALL": "Install",
        "BUTTON_README": "Read me",
        "BUTTON_LATER": "Later",
        "KVM0002": "Cancel",
        "KVM1703": "Installing %ITEM%",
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
        "BUTTON_DEFAULT": "Standard",
        "LICENCE_CAPTION": "Brivane Druckereinrichtung - Lizenz",
        "LICENCE_TITLE": "Lizenzvertrag",
        "LICENCE_ACCEPT": "Ich stimme dem Lizenzvertrag zu",
        "LICENCE_NOTE": "Weiter f\u00fchrt erst nach der Zustimmung weiter.",
        "ITEMS_CAPTION": "Brivane Druckereinrichtung - Software",
        "ITEMS_TITLE": "W\u00e4hlen Sie die Software",
        "ITEMS_INTRO": "Klicken Sie ein Element an um es zu w\u00e4hlen oder wegzulassen. Der Druckertreiber "
                       "geh\u00f6rt zu jeder Standardeinrichtung. W\u00e4hlen Sie vorher Benutzerdefiniert um ihn wegzulassen.",
        "ITEM_DRIVER": "Druckertreiber",
        "ITEM_PACKAGE": "Druckertreiberpaket",
        "ITEM_SCANNER": "Scannertreiber",
        "ITEM_READER": "Dokumentleser",
        "ITEM_READER_RUBI": "mit Texterkennung",
        "ITEM_MANUAL": "Handbuch",
        "TIP_DRIVER": "Druckt aus jedem Programm dieses Computers.",
        "TIP_PACKAGE": "Der Treiber mit den Druckeinstellungen des Herstellers.",
        "TIP_SCANNER": "Scannt vom Vorlagenglas des Druckers.",
        "TIP_READER": "Macht aus Scans Text und bringt Treiberpaket und Scannertreiber mit.",
        "TIP_MANUAL": "Wird immer installiert.",
        "FOLDER_CAPTION": "Brivane Druckereinrichtung - Ordner",
        "FOLDER_TITLE": "Wohin installieren",
        "FOLDER_LABEL": "Installationsordner",
        "GROUP_LABEL": "Gruppe im Startmen\u00fc",
        "GROUP1": "Brivane",
        "GROUP2": "Brivane Drucker",
        "GROUP3": "Werkzeuge",
        "FOLDER_READY": "Bereit zur Installation.",
        "STEP1_TITLE": "Schritt 1",
        "STEP1_CAPTION": "Lizenz",
        "STEP1_ITEM1": "Lesen",
        "STEP1_ITEM2": "Zustimmen",
        "STEP2_TITLE": "Schritt 2",
        "STEP2_CAPTION": "Art",
        "STEP3_TITLE": "Schritt 3",
        "STEP3_CAPTION": "Software",
        "STEP4_TITLE": "Schritt 4",
        "STEP4_CAPTION": "Installieren",
        "STEP4_ITEM1": "Ordner",
        "STEP4_ITEM2": "Dateien kopieren",
        "STEP4_ITEM3": "Fertig",
        "KVM0101": "Brivane Druckereinrichtung",
        "KVM1307": "%s MB",
        "KVM1702": "Das Herunterladen dauert einige Minuten.",
        "ITEM_WEB": "Software aus dem Web",
        "KVM1711": "Die gew\u00e4hlte Software wird geladen",
        "KVM1712": "Die Restzeit wird ermittelt...",
        "KVM1713": "Noch etwa %d Minuten",
        "KVM1021": "Die Softwareliste im Web braucht Ihre Proxy-Anmeldung.",
        "KVM2474": "Das Herunterladen braucht Ihre Proxy-Anmeldung.",
        "KVM2585": "Proxy-Anmeldung",
        "BUTTON_WEB": "Aus dem Web",
        "BUTTON_DOWNLOAD": "Laden",
        "WEB_CAPTION": "Brivane Druckereinrichtung - Software aus dem Web",
        "WEB_TITLE": "Software aus dem Web",
        "WEB_INTRO": "Das Handbuch kommt von diesem Medium und die beiden Anwendungen von der Website des "
                     "Herstellers. W\u00e4hlen Sie sie und klicken Sie auf Laden.",
        "WEB_READY": "Bereit zum Laden.",
        "WEB_OFFLINE": "Die Website ist nicht erreichbar: nur die Software des Mediums wird angeboten.",
        "WEB_DOWNLOADING": "Wird geladen...",
        "WEB_DONE": "Einrichtungsprogramme - Photo Print: %PHOTO_EXIT% - Label Editor: %LABEL_EXIT% (Endecodes: ein Strich "
                    "wenn nicht gestartet). Laden fehlgeschlagen: %DL_FAILED%.",
        "ITEM_PHOTO": "Photo Print (aus dem Web)",
        "ITEM_LABEL": "Label Editor (aus dem Web)",
        "TIP_PHOTO": "Druckt Fotos randlos.",
        "TIP_LABEL": "Gestaltet Etiketten und Aufkleber.",
        "KVM1454": "Der Druckertreiber geh\u00f6rt zu jeder Standardeinrichtung.",
        "KVM1681": "Brivane Druckereinrichtung",
        "KVM1682": "Dieses Element wird immer installiert.",
        "BUTTON_PORT": "Anschluss...",
        "BUTTON_USB": "USB",
        "INSTALL_CAPTION": "Brivane Druckereinrichtung - Installation",
        "INSTALL_TITLE": "Die Software installieren",
        "INSTALL_LINE0": "Installieren startet die zwei Demo-Installationsprogramme unter dem Fortschrittsfenster.",
        "INSTALL_LINE1": "Lies mich zeigt die Hinweise des Mediums. Weiter f\u00fchrt zum Drucker.",
        "INSTALL_STEP1": "Schritt 1 von 2",
        "INSTALL_STEP2": "Schritt 2 von 2",
        "INSTALL_STEP3": "Fertig",
        "INSTALLED_CAPTION": "Software installiert",
        "INSTALLED_TEXT": "Der Druckertreiber und die Werkzeuge sind installiert. M\u00f6chten Sie die Hinweise jetzt lesen?",
        "BUTTON_INSTALL": "Installieren",
        "BUTTON_README": "Lies mich",
        "BUTTON_LATER": "Sp\u00e4ter",
        "KVM0002": "Abbrechen",
        "KVM1703": "%ITEM% wird installiert",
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


# The read-me files: English in UTF-8 with its mark, German in UTF-16 big-endian, as media carry them.
READMES = {
    "English": ("utf-8-sig", "Brivane demo medium\n\nThe demo installers of this medium record what they install under\n"
                "HKEY_CURRENT_USER\\Software\\Brivane\\KelvorDemo.\n\nThe printer is set up on the next screens.\n"),
    "German": ("utf-16", "Brivane Demo-Medium\n\nDie Demo-Installationsprogramme dieses Mediums vermerken ihre Installation\n"
               "unter HKEY_CURRENT_USER\\Software\\Brivane\\KelvorDemo.\n\nDer Drucker wird auf den n\u00e4chsten "
               "Seiten eingerichtet.\n"),
}


def write_readme(path, language):
    encoding, text = READMES[language]
    data = text.replace("\n", "\r\n").encode("utf-16-be") if encoding == "utf-16" else text.replace(
        "\n", "\r\n").encode(encoding)
    if encoding == "utf-16":
        data = b"\xfe\xff" + data
    with open(path, "wb") as f:
        f.write(data)


def progress_background(path):
    """The install-progress window's picture: a light panel with a band at the top."""
    def pixel(x, y):
        if y < 8:
            return (40, 90, 170)
        return mix((236, 242, 252), (206, 220, 242), y / 170.0)
    write_bmp(path, 480, 170, pixel)


def message_ini(texts):
    lines = ["[STRING]", "CHARSET=1", "FONTNAME=Tahoma"]
    lines += ["%s=%s" % (key, text) for key, text in texts.items()]
    return "\n".join(lines) + "\n"


def main():
    global ROOT
    if len(sys.argv) == 3 and sys.argv[1] == "--icon":
        write_icon(sys.argv[2])
        return 0
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.stderr.write(__doc__)
        return 2
    ROOT = os.path.abspath(sys.argv[1])
    bitmaps = os.path.join(ROOT, "res", "bitmap")
    background(os.path.join(bitmaps, "BG_WELCOME.BMP"), (235, 241, 250), (200, 215, 240), (40, 90, 170))
    background(os.path.join(bitmaps, "BG_OPTIONS.BMP"), (240, 248, 240), (205, 230, 210), (30, 120, 80))
    background(os.path.join(bitmaps, "BG_PRINTER.BMP"), (245, 243, 235), (225, 215, 195), (150, 90, 30))
    progress_background(os.path.join(bitmaps, "PROGRESS_BG.BMP"))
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
    write_ini(os.path.join(ROOT, "res", "screen", "install.ini"), INSTALL_SCREEN)
    write_ini(os.path.join(ROOT, "res", "screen", "printer.ini"), PRINTER_SCREEN)
    progress_background(os.path.join(bitmaps, "PROGRESS_BG.BMP"))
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
    write_ini(os.path.join(ROOT, "res", "screen", "licence.ini"), LICENCE_SCREEN)
    write_ini(os.path.join(ROOT, "res", "screen", "items.ini"), ITEMS_SCREEN)
    write_ini(os.path.join(ROOT, "res", "screen", "folder.ini"), FOLDER_SCREEN)
    write_ini(os.path.join(ROOT, "res", "screen", "web.ini"), WEB_SCREEN)
    for language, texts in MESSAGES.items():
        write_ini(os.path.join(ROOT, "res", "message", language, "message.ini"), message_ini(texts))
        with open(os.path.join(ROOT, "res", "message", language, "licence.rtf"), "w", newline="\r\n") as f:
            f.write(LICENCES[language])
        write_readme(os.path.join(ROOT, "res", "message", language, "readme.txt"), language)
    check_mark(os.path.join(bitmaps, "Check.bmp"))
    logo(os.path.join(bitmaps, "LOGO.BMP"))
    write_multi_icon(os.path.join(bitmaps, "checkbox_off.ico"), [(16, check_box_icon(False))])
    write_multi_icon(os.path.join(bitmaps, "checkbox_on.ico"), [(16, check_box_icon(True))])
    write_multi_icon(os.path.join(bitmaps, "printer.ico"), [(size, printer_icon) for size in (16, 32, 48)])
    animation_frames(os.path.join(ROOT, "res", "anime"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
