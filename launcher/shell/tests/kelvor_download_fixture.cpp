/*
 * Holds the INI texts that test media are built from, the storage for the signed programs a suite
 * shares, and the set-up that shortens the waits of a launcher run in the test process.
 * WriteMedium puts a procedure text ahead of the item sections and the message texts beside them.
 * Both procedures here finish with LET=RECORDED, which saves the variables the test then reads.
 */
#include "kelvor_download_fixture.h"

#include "download_test_waits.h"

namespace dltest {

testsupport::TempDir* KelvorDownload::signing_ = nullptr;
testsupport::SignedFixtures KelvorDownload::fixtures_;
bool KelvorDownload::signed_ = false;

// SIZE=999 differs from the 7.5 of the manage document and the 20 of the disc document, so a test
// can tell which source a size came from.
const wchar_t KelvorDownload::kItemSections[] =
    L"[PhotoPrint]\nENABLE=1\nCANSELECT=1\nTEXT=Photo Print\nSTEPNAME=Applications\nSIZE=999\n"
    L"[LabelEditor]\nENABLE=1\nCANSELECT=1\nTEXT=Label Editor\nSTEPNAME=Applications\n"
    L"[ScanUtility]\nENABLE=1\nCANSELECT=1\nTEXT=Scan Utility\nSTEPNAME=Tools\n";

const wchar_t KelvorDownload::kMessages[] =
    L"[STRING]\nEnglish=English\nGerman=German\nFONTNAME=Tahoma\nCHARSET=0\nKVM0002=Cancel\n"
    L"KVM1307=%s MB\nKVM1702=Some minutes remain\nKVM1703=Downloading the software\n"
    L"KVM1711=Downloading from the web\nKVM1712=Estimating the time left\nKVM1713=About %d minutes left\n"
    L"KVM1021=The newer disc document needs your proxy login.\nKVM2474=The download needs your proxy login.\n"
    L"KVM2585=Proxy login for the download\n";

extern const wchar_t kItemsProcedure[] =
    L"[MAIN]\nITEMS_PROC=\n[ITEMS_PROC]\nINITIALIZE=ITEMS\n"
    L"[ITEMS]\nLET=ONLINE\nINITITEM=1\nCHECK_ALLON=1\nITEMINFO=1\nLET=RECORDED\nEND=END\n";

// PRESET fills the results with 0 or none before the download starts, so a value that still reads
// none afterwards was never set.
extern const wchar_t kDownloadProcedures[] =
    L"[MAIN]\nITEMS_PROC=\nDL_PROC=\n[ITEMS_PROC]\nINITIALIZE=ITEMS\n"
    L"[ITEMS]\nLET=ONLINE\nINITITEM=1\nCHECK_ALLON=1\nITEMINFO=1\nEND=NEXT\n"
    L"[DL_PROC]\nBEGIN=START\nDL_FINISH_EVENT=FINISHED\n[START]\nLET=PRESET\nAPPDOWNLOADDLG=TRUE\n"
    L"[FINISHED]\nAPPDOWNLOADDLG=FALSE\nUNZIPINSTALL=RUN_PHOTO\nLET=RECORDED\nEND=END\n"
    L"[PRESET]\n%DL_FAILED%=0\n%DL_LIST.LISTNUM%=none\n%EXITCODE%=none\n"
    L"[RUN_PHOTO]\nAPPID=PhotoPrint_DL\nFILE=setup.exe\nOPTION=exit 7\nPATH=PHOTO_FOLDER\n";

void KelvorDownloadInProcess::SetUp()
{
    KelvorDownload::SetUp();
    // A job is given up after three seconds without progress, and its state polled every 200 ms.
    downloadtest::g_noProgressLimit = 3000;
    downloadtest::g_pollPeriod = 200;
    machine_->waitLength = downloadtest::TestWaitLength;
    // The requested length is ignored: each such sleep takes about 10 ms.
    machine_->sleep = [](DWORD) { Sleep(10); };
}

}  // namespace dltest
