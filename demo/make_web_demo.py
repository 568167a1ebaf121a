#!/usr/bin/env python3
"""The web side of the demo medium, made by scripts/run once the loopback web fixture runs: the
disc-information document of the medium (naming the fixture's address), the manage documents and
the two application packages on the server, and the pinned publisher of their setup programs.

  make_web_demo.py MEDIUM WEB_ROOT HTTP_BASE SIGNED_PROGRAM THUMBPRINT
"""
import io
import os
import sys
import zipfile

APPS = (("PHPR", "PhotoPrint", "phpr.xml"), ("LBLE", "LabelEditor", "lble.xml"))


def app(app_id, manage, base):
    return ("<app app_id=\"%s\"><cover_lng type=\"multi\"><lng lng_id=\"EN\"><app_ver>1.0</app_ver>"
            "<need_memory>40</need_memory><size>40</size><app_manage_url>%s/manage/%s</app_manage_url>"
            "</lng><lng lng_id=\"DE\"><app_ver>1.0</app_ver><need_memory>40</need_memory><size>40</size>"
            "<app_manage_url>%s/manage/%s</app_manage_url></lng></cover_lng></app>" % (app_id, base, manage, base, manage))


def disc_document(base):
    apps = app("EID_", "list.xml", base) + "".join(app(a, m, base) for a, _, m in APPS)
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CDConst><cd_format>1</cd_format><cd_type>XR_UCD1</cd_type>"
            "<cd_lng>EN;DE</cd_lng><Win type=\"cover_os\"><os><mj_ver>6.1</mj_ver><sp_ver>0.0</sp_ver>"
            "<architecture>0</architecture></os></Win><device_info><device_id>XK-100 series</device_id>"
            "<device_type>SFP</device_type><if_type>1</if_type></device_info><kelvor_info>"
            "<LongName>XK-100 Printer Setup</LongName><ShortName>XK-100</ShortName></kelvor_info><app_list>"
            + apps + "</app_list></CDConst>\n")


def megabytes(size):
    """The package's size in whole megabytes, rounded up: what the software screen shows of it."""
    return (size + (1 << 20) - 1) >> 20


def manage_document(url, size):
    systems = "".join("<cover_os><arch>%d</arch><os_ver>%s</os_ver><lower>0.0</lower></cover_os>" % (arch, version)
                      for arch in (0, 1) for version in ("5.1", "6.1", "10.0"))
    return ("<manage_inf><record_set num=\"1\"><record id=\"0\"><target_set><target><model_set><model>all</model>"
            "</model_set></target></target_set><cover_os_set>%s</cover_os_set><download_set><download id=\"full\">"
            "<url priority=\"0\">%s</url><size>%d</size><capacity>%d</capacity></download></download_set>"
            "</record></record_set></manage_inf>\n" % (systems, url, size, megabytes(size)))


def package(folder, program):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(folder + "/setup.exe", program)
        z.writestr(folder + "/readme.txt", "%s from the demo web server.\r\n" % folder)
        z.writestr(folder + "/data.bin", bytes((i * 2654435761 >> 13) & 0xFF for i in range(3 << 20)),
                   compress_type=zipfile.ZIP_STORED)
    return data.getvalue()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    medium, web_root, base, signed_program, thumbprint = sys.argv[1:6]
    with open(signed_program, "rb") as f:
        program = f.read()
    write(os.path.join(medium, "CDC", "medium.xml"), disc_document(base).encode())
    write(os.path.join(web_root, "manage", "list.xml"), manage_document("{HTTP}/packages/none.zip", 0).encode())
    for _, folder, manage in APPS:
        zipped = package(folder, program)
        write(os.path.join(web_root, "packages", folder + ".zip"), zipped)
        # Slow enough for the download window's progress to be seen.
        url = "{HTTP}/packages/%s.zip?slow=400000" % folder
        write(os.path.join(web_root, "manage", manage), manage_document(url, len(zipped)).encode())
    ini = "[PUBLISHER]\r\nSHA256=%s\r\n" % thumbprint
    write(os.path.join(medium, "web", "demo.ini"), b"\xff\xfe" + ini.encode("utf-16-le"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
