#!/usr/bin/env python3
"""Signed programs for the tests of the launcher's code check, made at test time with openssl and
osslsigncode. Nothing here is trusted anywhere: the tests pin the publisher's certificate.

  make_signed_fixtures.py --program PROGRAM.exe --out DIR

Writes into DIR:
  signed.exe      PROGRAM signed by the test publisher "Brivane Test Publisher"
  other.exe       PROGRAM signed by another publisher of the same test authority
  unsigned.exe    PROGRAM as it is
  tampered.exe    signed.exe with one byte of its code changed after signing
  publisher.sha256, other.sha256   SHA-256 thumbprints of the two signing certificates (hex)
  done            written last
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys

EXTENSIONS = """[req]
distinguished_name=dn
[dn]
[authority]
basicConstraints=critical,CA:true
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
[signer]
basicConstraints=critical,CA:false
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
"""


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_signer(out, config, name, subject):
    key, csr, pem = (os.path.join(out, name + suffix) for suffix in (".key", ".csr", ".pem"))
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", subject,
        "-config", config)
    run("openssl", "x509", "-req", "-in", csr, "-CA", os.path.join(out, "authority.pem"),
        "-CAkey", os.path.join(out, "authority.key"), "-CAcreateserial", "-days", "30", "-out", pem,
        "-extfile", config, "-extensions", "signer")
    der = subprocess.run(["openssl", "x509", "-in", pem, "-outform", "DER"], check=True,
                         stdout=subprocess.PIPE).stdout
    with open(os.path.join(out, name + ".sha256"), "w") as f:
        f.write(hashlib.sha256(der).hexdigest().upper())
    return pem, key


def sign(pem, key, source, target):
    run("osslsigncode", "sign", "-certs", pem, "-key", key, "-n", "Kelvor test program", "-h", "sha256",
        "-in", source, "-out", target)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    out = args.out
    os.makedirs(out, exist_ok=True)
    config = os.path.join(out, "extensions.cnf")
    with open(config, "w") as f:
        f.write(EXTENSIONS)
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
        "-keyout", os.path.join(out, "authority.key"), "-out", os.path.join(out, "authority.pem"),
        "-subj", "/CN=Kelvor Test Authority", "-config", config, "-extensions", "authority")
    publisher = make_signer(out, config, "publisher", "/CN=Brivane Test Publisher/O=Brivane")
    other = make_signer(out, config, "other", "/CN=Someone Else")
    sign(*publisher, args.program, os.path.join(out, "signed.exe"))
    sign(*other, args.program, os.path.join(out, "other.exe"))
    shutil.copyfile(args.program, os.path.join(out, "unsigned.exe"))
    with open(os.path.join(out, "signed.exe"), "rb") as f:
        data = bytearray(f.read())
    data[len(data) // 3] ^= 0x01
    with open(os.path.join(out, "tampered.exe"), "wb") as f:
        f.write(data)
    for name in os.listdir(out):
        if name.endswith((".key", ".csr", ".srl")):
            os.remove(os.path.join(out, name))
    with open(os.path.join(out, "done"), "w") as f:
        f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
