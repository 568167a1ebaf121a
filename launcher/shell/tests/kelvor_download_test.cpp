// Install items and downloads through Kelvor.exe against the loopback web fixture: the item list
// of the medium and the web, the download window with its progress and Cancel, the check of the
// packages, their programs run, the proxy login and the newer disc-information document.
#include <gtest/gtest.h>

#include "kelvor_download_fixture.h"

using namespace dltest;

namespace {

// Runs the same item procedure twice, with ONLINEFLAG at 1 and at 0, while the web fixture serves
// the same documents. The differences in size and address therefore come from the flag alone.
TEST_F(KelvorDownload, ItemListOfTheMediumAndTheWeb)
{
    OfferAll();
    const std::vector<std::wstring> names = {L"ITEMLIST_APPL", L"ITEMLIST_APPL_NUM", L"NO_WEBCONECTED",
                                             L"PhotoPrint.SIZE", L"PhotoPrint.DL_SIZE", L"PhotoPrint.APP_URL",
                                             L"WsptList.APP_URL", L"INSTALLITEM", L"ALLSELECTFLAG", L"STEPITEM",
                                             L"ITEMSPACE", L"PhotoPrint.TEXT"};
    RecordingMedium online;
    WriteMedium(online, kItemsProcedure, names);
    ASSERT_TRUE(online.Run());
    // Neither the INI nor the disc document names the scan utility first, so this order is the
    // launcher's own. INSTALLITEM below has the same order without the quotes.
    EXPECT_EQ(L"\"ScanUtility\",\"PhotoPrint\",\"LabelEditor\"", online.Value(L"ITEMLIST_APPL"));
    EXPECT_EQ(L"3", online.Value(L"ITEMLIST_APPL_NUM"));
    EXPECT_EQ(L"0", online.Value(L"NO_WEBCONECTED"));
    // The fraction of 7.5 is dropped, and the value replaces both the 999 of the INI section and
    // the 20 of the disc document.
    EXPECT_EQ(L"7", online.Value(L"PhotoPrint.SIZE"));  // the manage document's capacity
    // The stored data alone is 1.5 MB, or 4.5 thirds. What the zipped program adds must bring the
    // package above 5 thirds and to at most 6, that is, add between a sixth and a half of a
    // megabyte. A test program of a very different size would change this number.
    EXPECT_EQ(L"6", online.Value(L"PhotoPrint.DL_SIZE"));  // thirds of a megabyte, rounded up
    EXPECT_EQ(web_->Http(L"packages/PhotoPrint.zip"), online.Value(L"PhotoPrint.APP_URL"));
    // This address comes from manage/list.xml. OfferAll stores no package under it, so only the
    // address can be checked.
    EXPECT_EQ(web_->Http(L"packages/none.zip"), online.Value(L"WsptList.APP_URL"));
    EXPECT_EQ(L"ScanUtility,PhotoPrint,LabelEditor", online.Value(L"INSTALLITEM"));
    EXPECT_EQ(L"1", online.Value(L"ALLSELECTFLAG"));
    EXPECT_EQ(L"Tools,Applications", online.Value(L"STEPITEM"));
    EXPECT_EQ(L"Photo Print", online.Value(L"PhotoPrint.TEXT"));

    RecordingMedium offline;
    WriteMedium(offline,
                L"[MAIN]\nITEMS_PROC=\n[ITEMS_PROC]\nINITIALIZE=ITEMS\n"
                L"[ITEMS]\nLET=OFFLINE\nINITITEM=1\nCHECK_ALLON=1\nITEMINFO=1\nLET=RECORDED\nEND=END\n",
                names, L"[OFFLINE]\n%ONLINEFLAG%=0\n");
    ASSERT_TRUE(offline.Run());
    EXPECT_EQ(L"3", offline.Value(L"ITEMLIST_APPL_NUM"));
    // Offline the manage documents play no part: the size falls back to the disc document, the
    // download size to 0 and the address to nothing.
    EXPECT_EQ(L"20", offline.Value(L"PhotoPrint.SIZE"));  // the medium's need_memory
    EXPECT_EQ(L"0", offline.Value(L"PhotoPrint.DL_SIZE"));
    EXPECT_EQ(L"", offline.Value(L"PhotoPrint.APP_URL"));
}

// Runs once for each form of the state record. The packages are sent slowly so that the window can
// be inspected during the transfer; afterwards the script unzips the first package and runs its
// program.
TEST_P(KelvorDownloadForms, ThreePackagesWithProgressThenTheProgramOfOne)
{
    OfferAll("?slow=400000");
    const std::vector<std::wstring> names = {L"DL_FAILED",     L"DL_LIST.LISTNUM", L"DL_LIST.PLIST0.APID",
                                             L"EXITCODE",      L"PHOTO_FOLDER",    L"DL_CANCEL_EVENT",
                                             L"NO_WEBCONECTED", L"WORK_DLAPPFOLDER"};
    RecordingMedium medium;
    WriteMedium(medium, kDownloadProcedures, names);
    ASSERT_TRUE(medium.Start());
    HWND window = WaitForDownloadWindow(medium);
    ASSERT_NE(nullptr, window);
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 127);
    // The last part of the title is the LongName of the disc document.
    EXPECT_STREQ(L"Brivane XY-100 Setup", title);
    HWND bar = GetDlgItem(window, IDC_DOWNLOAD_BAR);
    // The amount is read only after the bar has moved, so the text already belongs to a running
    // transfer.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) > 0; }, 30000));
    wchar_t amount[128] = {};
    GetDlgItemTextW(window, IDC_DOWNLOAD_AMOUNT, amount, 127);
    // Each package counts as 6 thirds of a megabyte, as in the item list test, so three of them
    // make 18 thirds, or 6 MB.
    EXPECT_NE(nullptr, wcsstr(amount, L"/6  MB")) << amount;  // megabytes done of the three packages
    wchar_t button[64] = {};
    GetDlgItemTextW(window, IDC_DOWNLOAD_CANCEL, button, 63);
    EXPECT_STREQ(L"Cancel", button);
    testsupport::ScreenCapture::WindowArea(window).SaveBmp(
        testsupport::JoinPath(testsupport::ProgramDir(), L"kelvor-download-window.bmp"));
    ASSERT_TRUE(medium.WaitForEnd(120000));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(L"0", medium.Value(L"DL_FAILED"));
    EXPECT_EQ(L"3", medium.Value(L"DL_LIST.LISTNUM"));
    EXPECT_EQ(L"ScanUtility_DL", medium.Value(L"DL_LIST.PLIST0.APID"));  // table order
    // The script passes "exit 7" to the program, so a 7 here can be told from the preset none and
    // from an ordinary 0.
    EXPECT_EQ(L"7", medium.Value(L"EXITCODE"));  // the signed program ran
    // PATH=PHOTO_FOLDER names the variable that receives this folder. Its parts are the item's
    // download folder, the folder the archive is unpacked into, and the top folder that Offer puts
    // inside the zip.
    EXPECT_EQ(medium.file(L"DL_FOLDER\\PhotoPrint_DL\\PhotoPrint_DL\\PhotoPrint"), medium.Value(L"PHOTO_FOLDER"));
}

// The parameter itself becomes the end of the test's name. GoogleTest accepts only letters, digits
// and underscores there, so a new value must keep to those.
INSTANTIATE_TEST_SUITE_P(StateRecord, KelvorDownloadForms, ::testing::Values("inside", "apart"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The slow transfer leaves time to click Cancel while data is still arriving. The run must then
// end as failed and cancelled, with no list, no program run and no package left behind.
TEST_F(KelvorDownload, CancelMidTransfer)
{
    OfferAll("?slow=60000");
    const std::vector<std::wstring> names = {L"DL_FAILED", L"DL_CANCEL_EVENT", L"DL_LIST.LISTNUM", L"EXITCODE"};
    RecordingMedium medium;
    WriteMedium(medium, kDownloadProcedures, names);
    ASSERT_TRUE(medium.Start());
    HWND window = WaitForDownloadWindow(medium);
    ASSERT_NE(nullptr, window);
    HWND bar = GetDlgItem(window, IDC_DOWNLOAD_BAR);
    // Either sign is enough: the amount text may name megabytes while the bar still stands at 0.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            wchar_t amount[64] = {};
            GetDlgItemTextW(window, IDC_DOWNLOAD_AMOUNT, amount, 63);
            return wcsstr(amount, L" MB") != nullptr || SendMessageW(bar, PBM_GETPOS, 0, 0) > 0;
        },
        30000));
    // BM_CLICK carries no pointers, so it can be sent to a button in the launcher's process.
    SendMessageW(GetDlgItem(window, IDC_DOWNLOAD_CANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(medium.WaitForEnd(60000));
    EXPECT_EQ(L"1", medium.Value(L"DL_FAILED"));
    EXPECT_EQ(L"1", medium.Value(L"DL_CANCEL_EVENT"));
    // Still the text from PRESET, which shows that the cancelled download never wrote its list.
    EXPECT_EQ(L"none", medium.Value(L"DL_LIST.LISTNUM"));
    EXPECT_EQ(L"none", medium.Value(L"EXITCODE"));  // nothing to unzip: no program ran
    EXPECT_FALSE(Exists(medium.file(L"DL_FOLDER\\PhotoPrint_DL\\PhotoPrint_DL.zip")));
}

// Three packages fail or pass at different points. PhotoPrint is announced larger than it is and
// fails in the transfer; LabelEditor has the right size but a tampered program and fails after
// unpacking; ScanUtility is intact and must still run although the others failed.
TEST_F(KelvorDownload, TruncatedAndTamperedPackagesAreRefusedAndDeleted)
{
    ASSERT_TRUE(web_->Put(L"manage/list.xml", ManageDocument(Narrow(web_->Http(L"packages/none.zip")), 0)));
    // The manage document announces 100 bytes more than the zip has, so a zip of 1800000 bytes is
    // announced as 1800100 and even a complete transfer falls short.
    Offer("phpr.xml", "PhotoPrint", fixtures_.signedProgram, "", 100);  // the server's file is cut short
    Offer("lble.xml", "LabelEditor", fixtures_.tampered);
    Offer("scnu.xml", "ScanUtility", fixtures_.signedProgram);
    // Each UNZIPINSTALL reports through the same EXITCODE, so AFTER_PHOTO and AFTER_LABEL copy it
    // before the next one overwrites it. The last result stays in EXITCODE itself. The options 7,
    // 8 and 9 tell which program ran.
    const std::wstring procedures =
        L"[MAIN]\nITEMS_PROC=\nDL_PROC=\n[ITEMS_PROC]\nINITIALIZE=ITEMS\n"
        L"[ITEMS]\nLET=ONLINE\nINITITEM=1\nCHECK_ALLON=1\nITEMINFO=1\nEND=NEXT\n"
        L"[DL_PROC]\nBEGIN=START\nDL_FINISH_EVENT=FINISHED\n[START]\nAPPDOWNLOADDLG=TRUE\n"
        L"[FINISHED]\nAPPDOWNLOADDLG=FALSE\nLET=EXITS\nUNZIPINSTALL=RUN_PHOTO\nLET=AFTER_PHOTO\n"
        L"UNZIPINSTALL=RUN_LABEL\nLET=AFTER_LABEL\nUNZIPINSTALL=RUN_SCAN\nLET=RECORDED\nEND=END\n"
        L"[EXITS]\n%EXITCODE%=none\n[AFTER_PHOTO]\n%PHOTO_EXIT%=%EXITCODE%\n[AFTER_LABEL]\n%LABEL_EXIT%=%EXITCODE%\n"
        L"[RUN_PHOTO]\nAPPID=PhotoPrint_DL\nFILE=setup.exe\nOPTION=exit 7\n"
        L"[RUN_LABEL]\nAPPID=LabelEditor_DL\nFILE=setup.exe\nOPTION=exit 8\n"
        L"[RUN_SCAN]\nAPPID=ScanUtility_DL\nFILE=setup.exe\nOPTION=exit 9\n";
    RecordingMedium medium;
    WriteMedium(medium, procedures, {L"DL_FAILED", L"PHOTO_EXIT", L"LABEL_EXIT", L"EXITCODE"});
    ASSERT_TRUE(medium.Start());
    ASSERT_TRUE(medium.WaitForEnd(180000));  // the worker tries the cut package five times
    EXPECT_EQ(L"1", medium.Value(L"DL_FAILED"));
    // EXITCODE was set to none in EXITS and the missing package left it untouched.
    EXPECT_EQ(L"none", medium.Value(L"PHOTO_EXIT"));  // no package left to unzip
    // The program would have returned 8 had it been started.
    EXPECT_EQ(L"1", medium.Value(L"LABEL_EXIT"));     // extracted, refused, not started
    EXPECT_EQ(L"9", medium.Value(L"EXITCODE"));       // the intact one runs
    EXPECT_FALSE(Exists(medium.file(L"DL_FOLDER\\PhotoPrint_DL\\PhotoPrint_DL.zip")));
    EXPECT_FALSE(Exists(medium.file(L"DL_FOLDER\\LabelEditor_DL")));
}

// With nothing selected there is nothing to fetch: no download window, and the script that waits
// for DL_FINISH_EVENT still receives it.
TEST_F(KelvorDownload, NothingSelectedFinishesAtOnceWithoutAWindow)
{
    OfferAll();
    // CHECK_ALLOFF takes the place of CHECK_ALLON, so the offered packages exist but none is
    // chosen. FINISH changes from none to arrived only if the finish event runs its section.
    const std::wstring procedures =
        L"[MAIN]\nITEMS_PROC=\nDL_PROC=\n[ITEMS_PROC]\nINITIALIZE=ITEMS\n"
        L"[ITEMS]\nLET=ONLINE\nINITITEM=1\nCHECK_ALLOFF=1\nEND=NEXT\n"
        L"[DL_PROC]\nBEGIN=START\nDL_FINISH_EVENT=FINISHED\n[START]\nLET=PRESET\nAPPDOWNLOADDLG=TRUE\n"
        L"[FINISHED]\nLET=ARRIVED\nLET=RECORDED\nEND=END\n"
        L"[PRESET]\n%DL_FAILED%=0\n%FINISH%=none\n[ARRIVED]\n%FINISH%=arrived\n";
    RecordingMedium medium;
    WriteMedium(medium, procedures, {L"FINISH", L"DL_FAILED", L"DL_LIST.LISTNUM"});
    ASSERT_TRUE(medium.Start());
    // Absence can only be shown by letting the wait run out, so it is kept to three seconds.
    EXPECT_EQ(nullptr, WaitForDownloadWindow(medium, 3000));
    ASSERT_TRUE(medium.WaitForEnd(30000));
    EXPECT_EQ(L"arrived", medium.Value(L"FINISH"));
    EXPECT_EQ(L"0", medium.Value(L"DL_FAILED"));
    // A variable that was never set is recorded as its own name between percent signs.
    EXPECT_EQ(L"%DL_LIST.LISTNUM%", medium.Value(L"DL_LIST.LISTNUM"));  // no list was run
    EXPECT_FALSE(Exists(medium.file(L"DL_FOLDER")));
}

// A cancel of an earlier download (the variable left at 1, the shared cancel event left set)
// must not end the next VESSARIDOWNLOAD before it starts.
TEST_F(KelvorDownload, VessariDownloadAfterAnEarlierCancel)
{
    Offer("vssr.xml", "Vessari", fixtures_.signedProgram, "?slow=500000");
    // Offer does not hand back the archive it builds, so it is read from the web root for the
    // comparison at the end.
    const std::string zip = testsupport::ReadBytes(web_->root() + L"\\packages\\Vessari.zip");
    ASSERT_FALSE(zip.empty());
    // The event is created already set, under the name the launcher uses. The handle must stay
    // open for the whole test: a named event disappears with its last handle, and the launcher
    // would then start with a fresh one.
    win::UniqueHandle earlier(CreateEventW(nullptr, FALSE, TRUE, kDownloadCancelEventName));
    ASSERT_TRUE(earlier);
    // PRESET leaves DL_CANCEL_EVENT at 1 before VESSARIDOWNLOAD starts, which is the other half of
    // the earlier cancel. The address and size are set by the script itself, so no item list is
    // needed.
    const std::wstring procedures =
        L"[MAIN]\nDL_PROC=\n[DL_PROC]\nBEGIN=START\nDL_FINISH_EVENT=FINISHED\n[START]\nLET=PRESET\n"
        L"VESSARIDOWNLOAD=TRUE\n[FINISHED]\nVESSARIDOWNLOAD=FALSE\nLET=RECORDED\nEND=END\n"
        L"[PRESET]\n%DL_FAILED%=0\n%DL_CANCEL_EVENT%=1\n%VESSARI.APP_URL%=" +
        web_->Http(L"packages/Vessari.zip?slow=500000") + L"\n%VESSARI.DL_SIZE%=5\n";
    RecordingMedium medium;
    WriteMedium(medium, procedures, {L"DL_FAILED", L"DL_CANCEL_EVENT", L"VESSARI.DELPATH", L"DL_LIST.PLIST0.APID"});
    ASSERT_TRUE(medium.Start());
    HWND window = WaitForDownloadWindow(medium);
    ASSERT_NE(nullptr, window);
    // The headline and the remaining time are two controls, each found by its own id.
    wchar_t headline[128] = {}, remaining[128] = {};
    GetDlgItemTextW(window, IDC_DOWNLOAD_HEADLINE, headline, 127);
    GetDlgItemTextW(window, IDC_DOWNLOAD_REMAINING, remaining, 127);
    EXPECT_STREQ(L"Downloading from the web", headline);
    // Both texts are right, depending on whether the first estimate has been made by the time the
    // control is read.
    EXPECT_TRUE(wcsncmp(remaining, L"Estimating", 10) == 0 || wcsncmp(remaining, L"About", 5) == 0) << remaining;
    ASSERT_TRUE(medium.WaitForEnd(60000));
    EXPECT_EQ(L"0", medium.Value(L"DL_FAILED"));
    // The download has cleared the 1 that PRESET put there.
    EXPECT_EQ(L"0", medium.Value(L"DL_CANCEL_EVENT"));
    EXPECT_EQ(L"VESSARI_DL", medium.Value(L"DL_LIST.PLIST0.APID"));
    EXPECT_EQ(medium.file(L"DL_FOLDER\\VESSARI_DL"), medium.Value(L"VESSARI.DELPATH"));
    // The script never unzips the package, so the downloaded file is still there to compare.
    const std::string arrived = testsupport::ReadBytes(medium.file(L"DL_FOLDER\\VESSARI_DL\\VESSARI_DL.zip"));
    // The contents are compared inside EXPECT_TRUE so that a failure prints two sizes and not
    // megabytes of binary data.
    EXPECT_TRUE(arrived == zip) << arrived.size() << " bytes arrived of " << zip.size();
}

// Two runs on separate media, one with an address that can be fetched and one without. The newer
// document differs from the medium's only in its ShortName, so PRODUCTNAME shows which of them is
// in force.
TEST_F(KelvorDownload, TheLatestDiscDocumentReplacesTheProductVariablesAndAFailedOneKeepsThem)
{
    const std::string newer = CdDocument(Narrow(web_->Http(L"")), "Newer Printer");
    ASSERT_TRUE(web_->Put(L"latest/cdc.xml", newer));
    const std::vector<std::wstring> names = {L"PRODUCTNAME", L"NO_WEBCONECTED", L"LATEST_XML.PATH", L"BEFORE"};
    // KEEP copies the product name before STARTLATESTDL runs, which proves that the medium's own
    // document was read first and then replaced.
    const std::wstring procedures = L"[MAIN]\nLATEST_PROC=\n[LATEST_PROC]\nINITIALIZE=LATEST\n"
                                    L"[LATEST]\nLET=KEEP\nSTARTLATESTDL=1\nLET=RECORDED\nEND=END\n"
                                    L"[KEEP]\n%BEFORE%=%PRODUCTNAME%\n";
    // Written in mixed case, asked for in lower case: the whole address, path included.
    latestUrl_ = L"HTTP://" + web_->Http(L"").substr(7) + L"Latest/CDC.xml";
    RecordingMedium fetched;
    // WriteMedium copies latestUrl_ into XML_URL, so the address has to be set before this call.
    WriteMedium(fetched, procedures, names);
    ASSERT_TRUE(fetched.Run());
    EXPECT_EQ(L"Medium Printer", fetched.Value(L"BEFORE"));
    EXPECT_EQ(L"Newer Printer", fetched.Value(L"PRODUCTNAME"));
    EXPECT_EQ(L"0", fetched.Value(L"NO_WEBCONECTED"));
    EXPECT_EQ(fetched.file(L"LATEST_XML\\LATEST_XML.xml"), fetched.Value(L"LATEST_XML.PATH"));
    int lower = 0, asWritten = 0;
    for (const std::string& line : web_->Requests()) {
        // The method, path and closing tab must stand at the very start of the line, so a longer
        // path or another method is not counted.
        lower += line.find("GET\t/latest/cdc.xml\t") == 0;
        asWritten += line.find("/Latest/CDC.xml") != std::string::npos;
    }
    // Exactly one request, in lower case; a second fetch of the document would fail here as well.
    EXPECT_EQ(1, lower);
    EXPECT_EQ(0, asWritten);

    // Nothing is stored at this address, so the fetch fails and the medium's product name must
    // survive.
    latestUrl_ = web_->Http(L"Latest/missing.xml");
    RecordingMedium failed;
    WriteMedium(failed, procedures, names);
    ASSERT_TRUE(failed.Run());
    EXPECT_EQ(L"Medium Printer", failed.Value(L"PRODUCTNAME"));
    EXPECT_EQ(L"1", failed.Value(L"NO_WEBCONECTED"));
    EXPECT_EQ(L"%LATEST_XML.PATH%", failed.Value(L"LATEST_XML.PATH"));  // never set
}

// The first login is wrong and the second right, so the launcher has to ask again after a refusal
// and then repeat the download with the new login.
TEST_F(KelvorDownload, TheProxysLoginComesFromThePromptAndTheDownloadIsTriedAgain)
{
    ASSERT_TRUE(web_->Put(L"proxied/cdc.xml", CdDocument(Narrow(web_->Http(L"")), "Proxied Printer")));
    latestUrl_ = web_->Http(L"proxied/cdc.xml");
    testsupport::UseProxy(web_->ProxyServer());  // Kelvor.exe takes the proxy from its environment
    const std::vector<std::wstring> names = {L"PRODUCTNAME", L"NO_WEBCONECTED", L"PXUID"};
    RecordingMedium medium;
    WriteMedium(medium,
                L"[MAIN]\nLATEST_PROC=\n[LATEST_PROC]\nINITIALIZE=LATEST\n"
                L"[LATEST]\nSTARTLATESTDL=1\nLET=RECORDED\nEND=END\n",
                names);
    // Start returns while the launcher is still running, which is needed because the prompts must
    // be answered before it can end.
    ASSERT_TRUE(medium.Start());
    svtest::PromptAnswer wrong{web_->proxyUser(), L"wrong", true};  // not saved: the next prompt starts empty
    svtest::CredentialPromptDriver first(kProxyCaption, wrong, medium.process().id());
    ASSERT_TRUE(first.Finish());
    // Both prompts have the same caption. Without this wait the second driver could take hold of
    // the first prompt while it is closing.
    ASSERT_TRUE(testsupport::WaitUntil([] { return FindWindowW(L"#32770", kProxyCaption) == nullptr; }, 10000));
    svtest::CredentialPromptDriver second(kProxyCaption, svtest::PromptAnswer{web_->proxyUser(), web_->proxyPassword()},
                                          medium.process().id());
    ASSERT_TRUE(second.Finish());
    ASSERT_TRUE(medium.WaitForEnd(60000));
    EXPECT_EQ(L"Proxied Printer", medium.Value(L"PRODUCTNAME"));
    EXPECT_EQ(L"0", medium.Value(L"NO_WEBCONECTED"));
    EXPECT_EQ(web_->proxyUser(), medium.Value(L"PXUID"));
    int refused = 0, passed = 0;
    for (const std::string& line : web_->Requests()) {
        refused += line.find("/proxied/cdc.xml\t\tproxy-refused\t407") != std::string::npos;
        passed += line.find("GET\t/proxied/cdc.xml\t\tproxy\t200") != std::string::npos;
    }
    // At least two refusals with status 407 are expected, one before any login was known and one
    // for the wrong password; further attempts are allowed. Only one request may succeed.
    EXPECT_GE(refused, 2);
    EXPECT_EQ(1, passed);
}

}  // namespace
