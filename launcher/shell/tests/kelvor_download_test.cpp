// Install items and downloads through Kelvor.exe against the loopback web fixture: the item list
// of the medium and the web, the download window with its progress and Cancel, the check of the
// packages, their programs run, the proxy login and the newer disc-information document.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "credential_prompt_driver.h"
#include "host_process.h"
#include "download_engine.h"
#include "download_window.h"
#include "launcher_driver.h"
#include "machine_table.h"
#include "medium_fixture.h"
#include "recording_medium.h"
#include "screen_capture.h"
#include "signed_fixtures.h"
#include "start_ini.h"
#include "start_media.h"
#include "test_support.h"
#include "web_fixture.h"
#include "win_handles.h"
#include "zip_writer.h"

using shelltest::RecordingMedium;

namespace {

constexpr wchar_t kProxyCaption[] = L"Proxy login for the download";

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string CdDocument(const std::string& web, const std::string& shortName)
{
    auto app = [&](const char* id, const char* manage) {
        return std::string("<app app_id=\"") + id + "\"><cover_lng type=\"multi\"><lng lng_id=\"EN\"><app_ver>1.0</app_ver>"
               "<need_memory>20</need_memory><size>30</size><app_manage_url>" + web + manage +
               "</app_manage_url></lng></cover_lng></app>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CDConst><cd_format>1</cd_format><cd_type>XR_UCD</cd_type>"
           "<cd_lng>EN;JP</cd_lng><Win type=\"cover_os\"><os><mj_ver>6.1</mj_ver><sp_ver>1.0</sp_ver>"
           "<architecture>0</architecture></os></Win><device_info><device_id>XY-100 series</device_id>"
           "<device_type>SFP</device_type><if_type>1</if_type></device_info><kelvor_info><LongName>XY-100 Setup"
           "</LongName><ShortName>" + shortName + "</ShortName></kelvor_info><app_list>" +
           app("EID_", "manage/list.xml") + app("PHPR", "manage/phpr.xml") + app("LBLE", "manage/lble.xml") +
           app("SCNU", "manage/scnu.xml") + "</app_list></CDConst>\n";
}

std::string ManageDocument(const std::string& url, size_t size)
{
    return "<manage_inf><record_set num=\"1\"><record id=\"0\"><target_set><target><model_set><model>all</model>"
           "</model_set></target></target_set><cover_os_set><cover_os><arch>0</arch><os_ver>6.1</os_ver>"
           "<lower>0.0</lower></cover_os><cover_os><arch>1</arch><os_ver>6.1</os_ver><lower>0.0</lower></cover_os>"
           "</cover_os_set><download_set><download id=\"full\"><url priority=\"0\">" + url + "</url><size>" +
           std::to_string(size) + "</size><capacity>7.5</capacity></download></download_set></record></record_set>"
           "</manage_inf>";
}

class KelvorDownload : public testsupport::WebFixtureSuite<::testing::Test> {
protected:
    static void SetUpTestSuite()
    {
        WebFixtureSuite::SetUpTestSuite();
        signing_ = new testsupport::TempDir(L"kvdlsign");
        signed_ = testsupport::MakeSignedFixtures(testsupport::JoinPath(testsupport::ProgramDir(), L"kv_test_program.exe"),
                                                  signing_->file(L"fixtures"), fixtures_);
    }
    static void TearDownTestSuite()
    {
        WebFixtureSuite::TearDownTestSuite();
        delete signing_;
    }

    void SetUp() override
    {
        ASSERT_TRUE(web_->ok());
        ASSERT_TRUE(signed_);
        svtest::ForgetProxyLogin();
    }
    void TearDown() override
    {
        testsupport::UseProxy(L"");
        svtest::ForgetProxyLogin();
    }

    // A package of one application: its program in a top folder, and the manage document that
    // announces it (the address may ask the fixture to send slowly).
    void Offer(const char* manage, const std::string& folder, const std::wstring& program, const std::string& query = "",
               long sizeError = 0)
    {
        // A stored megabyte and a half of data beside the program, so the bar has something to show.
        std::string data(1536 * 1024, '\0');
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>((i * 2654435761u) >> 13);
        const std::string zip = ziptest::ZipWriter()
                                    .File(folder + "/setup.exe", testsupport::ReadBytes(program))
                                    .File(folder + "/data.bin", data, false)
                                    .Bytes();
        const std::wstring name(folder.begin(), folder.end());
        ASSERT_TRUE(web_->Put(L"packages/" + name + L".zip", zip));
        const std::string url = Narrow(web_->Http(L"packages/" + name + L".zip")) + query;
        ASSERT_TRUE(web_->Put(std::wstring(L"manage/") + std::wstring(manage, manage + strlen(manage)),
                              ManageDocument(url, zip.size() + sizeError)));
    }
    void OfferAll(const std::string& query = "")
    {
        ASSERT_TRUE(web_->Put(L"manage/list.xml", ManageDocument(Narrow(web_->Http(L"packages/none.zip")), 0)));
        Offer("phpr.xml", "PhotoPrint", fixtures_.signedProgram, query);
        Offer("lble.xml", "LabelEditor", fixtures_.signedProgram, query);
        Offer("scnu.xml", "ScanUtility", fixtures_.signedProgram, query);
    }

    // The medium: launcher INI with the script's procedures, message file, disc document, the
    // download and unzip libraries beside Kelvor.exe.
    void WriteMedium(RecordingMedium& medium, const std::wstring& procedures, const std::vector<std::wstring>& names,
                     const std::wstring& sections = L"", const std::string& shortName = "Medium Printer")
    {
        const std::wstring keys = startuptest::StartKelvorKeys(L"UCD1") + L"PUBLISHER_SHA256=" +
                                  fixtures_.publisherThumbprint + L"\nXML_URL=" + latestUrl_ + L"\n";
        medium.WriteFile(L"Kelvor4.ini", L"[KELVOR]\nSCRIPT=MAIN\n" + keys + procedures + L"[ONLINE]\n%ONLINEFLAG%=1\n" +
                                             L"[RECORDED]\n" + medium.RecordLines(names) + kItemSections + sections +
                                             startuptest::StartSections());
        medium.WriteFile(L"res\\message\\English\\message.ini", kMessages);
        medium.WriteFile(L"res\\message\\German\\message.ini", kMessages);
        const std::string cd = CdDocument(Narrow(web_->Http(L"")), shortName);
        medium.WriteFile(L"CDC\\medium.xml", std::wstring(cd.begin(), cd.end()));
        for (const wchar_t* library : {L"Velfetch.DLL", L"UnZip.dll"})
            ASSERT_TRUE(CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), library).c_str(),
                                  medium.file(library).c_str(), FALSE));
    }

    // The download window of the launcher process, once it shows.
    HWND WaitForDownloadWindow(const RecordingMedium& medium, DWORD ms = 20000)
    {
        return medium.process().WaitForDialog(IDC_DOWNLOAD_CANCEL, ms);
    }

    static testsupport::TempDir* signing_;
    static testsupport::SignedFixtures fixtures_;
    static bool signed_;
    std::wstring latestUrl_;
    static const wchar_t kItemSections[];
    static const wchar_t kMessages[];
};

testsupport::TempDir* KelvorDownload::signing_ = nullptr;
testsupport::SignedFixtures KelvorDownload::fixtures_;
bool KelvorDownload::signed_ = false;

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

const wchar_t kItemsProcedure[] =
    L"[MAIN]\nITEMS_PROC=\n[ITEMS_PROC]\nINITIALIZE=ITEMS\n"
    L"[ITEMS]\nLET=ONLINE\nINITITEM=1\nCHECK_ALLON=1\nITEMINFO=1\nLET=RECORDED\nEND=END\n";

// Items online, everything selected, the download window, then the first package's program.
const wchar_t kDownloadProcedures[] =
    L"[MAIN]\nITEMS_PROC=\nDL_PROC=\n[ITEMS_PROC]\nINITIALIZE=ITEMS\n"
    L"[ITEMS]\nLET=ONLINE\nINITITEM=1\nCHECK_ALLON=1\nITEMINFO=1\nEND=NEXT\n"
    L"[DL_PROC]\nBEGIN=START\nDL_FINISH_EVENT=FINISHED\n[START]\nLET=PRESET\nAPPDOWNLOADDLG=TRUE\n"
    L"[FINISHED]\nAPPDOWNLOADDLG=FALSE\nUNZIPINSTALL=RUN_PHOTO\nLET=RECORDED\nEND=END\n"
    L"[PRESET]\n%DL_FAILED%=0\n%DL_LIST.LISTNUM%=none\n%EXITCODE%=none\n"
    L"[RUN_PHOTO]\nAPPID=PhotoPrint_DL\nFILE=setup.exe\nOPTION=exit 7\nPATH=PHOTO_FOLDER\n";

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
    EXPECT_EQ(L"\"ScanUtility\",\"PhotoPrint\",\"LabelEditor\"", online.Value(L"ITEMLIST_APPL"));
    EXPECT_EQ(L"3", online.Value(L"ITEMLIST_APPL_NUM"));
    EXPECT_EQ(L"0", online.Value(L"NO_WEBCONECTED"));
    EXPECT_EQ(L"7", online.Value(L"PhotoPrint.SIZE"));  // the manage document's capacity
    EXPECT_EQ(L"6", online.Value(L"PhotoPrint.DL_SIZE"));  // thirds of a megabyte, rounded up
    EXPECT_EQ(web_->Http(L"packages/PhotoPrint.zip"), online.Value(L"PhotoPrint.APP_URL"));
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
    EXPECT_EQ(L"20", offline.Value(L"PhotoPrint.SIZE"));  // the medium's need_memory
    EXPECT_EQ(L"0", offline.Value(L"PhotoPrint.DL_SIZE"));
    EXPECT_EQ(L"", offline.Value(L"PhotoPrint.APP_URL"));
}

TEST_F(KelvorDownload, ThreePackagesWithProgressThenTheProgramOfOne)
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
    EXPECT_STREQ(L"Brivane XY-100 Setup", title);
    HWND bar = GetDlgItem(window, IDC_DOWNLOAD_BAR);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) > 0; }, 30000));
    wchar_t amount[128] = {};
    GetDlgItemTextW(window, IDC_DOWNLOAD_AMOUNT, amount, 127);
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
    EXPECT_EQ(L"7", medium.Value(L"EXITCODE"));  // the signed program ran
    EXPECT_EQ(medium.file(L"DL_FOLDER\\PhotoPrint_DL\\PhotoPrint_DL\\PhotoPrint"), medium.Value(L"PHOTO_FOLDER"));
}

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
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            wchar_t amount[64] = {};
            GetDlgItemTextW(window, IDC_DOWNLOAD_AMOUNT, amount, 63);
            return wcsstr(amount, L" MB") != nullptr || SendMessageW(bar, PBM_GETPOS, 0, 0) > 0;
        },
        30000));
    SendMessageW(GetDlgItem(window, IDC_DOWNLOAD_CANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(medium.WaitForEnd(60000));
    EXPECT_EQ(L"1", medium.Value(L"DL_FAILED"));
    EXPECT_EQ(L"1", medium.Value(L"DL_CANCEL_EVENT"));
    EXPECT_EQ(L"none", medium.Value(L"DL_LIST.LISTNUM"));
    EXPECT_EQ(L"none", medium.Value(L"EXITCODE"));  // nothing to unzip: no program ran
    EXPECT_FALSE(Exists(medium.file(L"DL_FOLDER\\PhotoPrint_DL\\PhotoPrint_DL.zip")));
}

TEST_F(KelvorDownload, TruncatedAndTamperedPackagesAreRefusedAndDeleted)
{
    ASSERT_TRUE(web_->Put(L"manage/list.xml", ManageDocument(Narrow(web_->Http(L"packages/none.zip")), 0)));
    Offer("phpr.xml", "PhotoPrint", fixtures_.signedProgram, "", 100);  // the server's file is cut short
    Offer("lble.xml", "LabelEditor", fixtures_.tampered);
    Offer("scnu.xml", "ScanUtility", fixtures_.signedProgram);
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
    EXPECT_EQ(L"none", medium.Value(L"PHOTO_EXIT"));  // no package left to unzip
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
    const std::wstring procedures =
        L"[MAIN]\nITEMS_PROC=\nDL_PROC=\n[ITEMS_PROC]\nINITIALIZE=ITEMS\n"
        L"[ITEMS]\nLET=ONLINE\nINITITEM=1\nCHECK_ALLOFF=1\nEND=NEXT\n"
        L"[DL_PROC]\nBEGIN=START\nDL_FINISH_EVENT=FINISHED\n[START]\nLET=PRESET\nAPPDOWNLOADDLG=TRUE\n"
        L"[FINISHED]\nLET=ARRIVED\nLET=RECORDED\nEND=END\n"
        L"[PRESET]\n%DL_FAILED%=0\n%FINISH%=none\n[ARRIVED]\n%FINISH%=arrived\n";
    RecordingMedium medium;
    WriteMedium(medium, procedures, {L"FINISH", L"DL_FAILED", L"DL_LIST.LISTNUM"});
    ASSERT_TRUE(medium.Start());
    EXPECT_EQ(nullptr, WaitForDownloadWindow(medium, 3000));
    ASSERT_TRUE(medium.WaitForEnd(30000));
    EXPECT_EQ(L"arrived", medium.Value(L"FINISH"));
    EXPECT_EQ(L"0", medium.Value(L"DL_FAILED"));
    EXPECT_EQ(L"%DL_LIST.LISTNUM%", medium.Value(L"DL_LIST.LISTNUM"));  // no list was run
    EXPECT_FALSE(Exists(medium.file(L"DL_FOLDER")));
}

// A cancel of an earlier download (the variable left at 1, the shared cancel event left set)
// must not end the next VESSARIDOWNLOAD before it starts.
TEST_F(KelvorDownload, VessariDownloadAfterAnEarlierCancel)
{
    Offer("vssr.xml", "Vessari", fixtures_.signedProgram, "?slow=500000");
    const std::string zip = testsupport::ReadBytes(web_->root() + L"\\packages\\Vessari.zip");
    ASSERT_FALSE(zip.empty());
    win::UniqueHandle earlier(CreateEventW(nullptr, FALSE, TRUE, kDownloadCancelEventName));
    ASSERT_TRUE(earlier);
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
    EXPECT_TRUE(wcsncmp(remaining, L"Estimating", 10) == 0 || wcsncmp(remaining, L"About", 5) == 0) << remaining;
    ASSERT_TRUE(medium.WaitForEnd(60000));
    EXPECT_EQ(L"0", medium.Value(L"DL_FAILED"));
    EXPECT_EQ(L"0", medium.Value(L"DL_CANCEL_EVENT"));
    EXPECT_EQ(L"VESSARI_DL", medium.Value(L"DL_LIST.PLIST0.APID"));
    EXPECT_EQ(medium.file(L"DL_FOLDER\\VESSARI_DL"), medium.Value(L"VESSARI.DELPATH"));
    const std::string arrived = testsupport::ReadBytes(medium.file(L"DL_FOLDER\\VESSARI_DL\\VESSARI_DL.zip"));
    EXPECT_TRUE(arrived == zip) << arrived.size() << " bytes arrived of " << zip.size();
}

TEST_F(KelvorDownload, TheLatestDiscDocumentReplacesTheProductVariablesAndAFailedOneKeepsThem)
{
    const std::string newer = CdDocument(Narrow(web_->Http(L"")), "Newer Printer");
    ASSERT_TRUE(web_->Put(L"latest/cdc.xml", newer));
    const std::vector<std::wstring> names = {L"PRODUCTNAME", L"NO_WEBCONECTED", L"LATEST_XML.PATH", L"BEFORE"};
    const std::wstring procedures = L"[MAIN]\nLATEST_PROC=\n[LATEST_PROC]\nINITIALIZE=LATEST\n"
                                    L"[LATEST]\nLET=KEEP\nSTARTLATESTDL=1\nLET=RECORDED\nEND=END\n"
                                    L"[KEEP]\n%BEFORE%=%PRODUCTNAME%\n";
    // Written in mixed case, asked for in lower case: the whole address, path included.
    latestUrl_ = L"HTTP://" + web_->Http(L"").substr(7) + L"Latest/CDC.xml";
    RecordingMedium fetched;
    WriteMedium(fetched, procedures, names);
    ASSERT_TRUE(fetched.Run());
    EXPECT_EQ(L"Medium Printer", fetched.Value(L"BEFORE"));
    EXPECT_EQ(L"Newer Printer", fetched.Value(L"PRODUCTNAME"));
    EXPECT_EQ(L"0", fetched.Value(L"NO_WEBCONECTED"));
    EXPECT_EQ(fetched.file(L"LATEST_XML\\LATEST_XML.xml"), fetched.Value(L"LATEST_XML.PATH"));
    int lower = 0, asWritten = 0;
    for (const std::string& line : web_->Requests()) {
        lower += line.find("GET\t/latest/cdc.xml\t") == 0;
        asWritten += line.find("/Latest/CDC.xml") != std::string::npos;
    }
    EXPECT_EQ(1, lower);
    EXPECT_EQ(0, asWritten);

    latestUrl_ = web_->Http(L"Latest/missing.xml");
    RecordingMedium failed;
    WriteMedium(failed, procedures, names);
    ASSERT_TRUE(failed.Run());
    EXPECT_EQ(L"Medium Printer", failed.Value(L"PRODUCTNAME"));
    EXPECT_EQ(L"1", failed.Value(L"NO_WEBCONECTED"));
    EXPECT_EQ(L"%LATEST_XML.PATH%", failed.Value(L"LATEST_XML.PATH"));  // never set
}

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
    ASSERT_TRUE(medium.Start());
    svtest::PromptAnswer wrong{web_->proxyUser(), L"wrong", true};  // not saved: the next prompt starts empty
    svtest::CredentialPromptDriver first(kProxyCaption, wrong, medium.process().id());
    ASSERT_TRUE(first.Finish());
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
    EXPECT_GE(refused, 2);
    EXPECT_EQ(1, passed);
}

}  // namespace

// The launcher running inside the test process, for what needs the machine table's waits shortened
// or the list view's rows read and clicked.

namespace {

DWORD ShortDownloadWaits(DWORD milliseconds)
{
    if (milliseconds == 179000)
        return 3000;  // the time without progress after which a job is given up
    if (milliseconds == 2000)
        return 200;   // the job's state poll
    return milliseconds;
}

class KelvorDownloadInProcess : public KelvorDownload {
protected:
    void SetUp() override
    {
        KelvorDownload::SetUp();
        machine_->waitLength = ShortDownloadWaits;
        machine_->sleep = [](DWORD) { Sleep(10); };
    }
    MachineSeam::Override machine_;
};

TEST_F(KelvorDownloadInProcess, AStalledServerEndsInTheTimeOut)
{
    OfferAll("?stall=300000");
    RecordingMedium medium;
    WriteMedium(medium, kDownloadProcedures, {L"DL_FAILED", L"NO_WEBCONECTED", L"DL_CANCEL_EVENT", L"EXITCODE"});
    const DWORD start = GetTickCount();
    shelltest::LauncherRun run(medium.path());
    ASSERT_TRUE(run.WaitForExit(90000));
    EXPECT_LT(GetTickCount() - start, 60000u);
    EXPECT_EQ(L"1", medium.Value(L"DL_FAILED"));
    EXPECT_EQ(L"1", medium.Value(L"NO_WEBCONECTED"));
    EXPECT_EQ(L"1", medium.Value(L"DL_CANCEL_EVENT"));
    EXPECT_EQ(L"none", medium.Value(L"EXITCODE"));
}

void ClickRow(HWND list, int row)
{
    RECT bounds{LVIR_BOUNDS};
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    const LPARAM at = MAKELPARAM(bounds.left + 40, (bounds.top + bounds.bottom) / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    SendMessageW(list, WM_NULL, 0, 0);
}

std::wstring RowText(HWND list, int row, int column = 0)
{
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 255;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

TEST_F(KelvorDownloadInProcess, ItemsAreSelectedInTheListViewOfTheItemList)
{
    RecordingMedium medium;
    shelltest::WriteSkins(medium.path());
    const std::wstring procedures =
        L"[MAIN]\nITEMS_PROC=\n[ITEMS_PROC]\nINITIALIZE=INIT\nSCREEN=%SRC%\\items.ini\nLISTSELECT_EVENT=ON_SELECT\n"
        L"[INIT]\nLET=CHOICE\nINITITEM=1\n[CHOICE]\n%InstallFlow%=Choice\n%ONLINEFLAG%=0\n"
        L"[ON_SELECT]\nITEMINFO=1\nLET=RECORD_SELECTION\n"
        L"[RECORD_SELECTION]\n@SOFTWARE\\KelvorShellTests;Selected@=%INSTALLITEM%|%ALLSELECTFLAG%\n";
    WriteMedium(medium, procedures, {},
                L"[ScanUtility]\nSELECT=0\n[PhotoPrint]\nSELECT=0\n[LabelEditor]\nSELECT=0\n");
    medium.WriteFile(L"items.ini", L"[SCREEN]\nCAPTION=Items\nBACKGROUND=BACK\nPAIN=PANE\n[BACK]\nFILE=%BITMAP%\\BG.BMP\n"
                                   L"FILLTYPE=STRETCH\n[PANE]\nAREA=0,0,789,499\nCONTROL=ITEMS\n[ITEMS]\n"
                                   L"CLASS=KELVOR_LISTVIEW\nAREA=10,10,409,309\nFONTFACE=Arial\nTEXT=%ITEMLIST_APPL%\n");
    shelltest::DeleteTestValue(L"Selected");
    shelltest::LauncherRun run(medium.path());
    HWND window = run.WaitForVisibleWindow(20000);
    ASSERT_NE(nullptr, window);
    HWND list = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            HWND wrapper = shelltest::ControlWindow(window, L"ITEMS");
            list = wrapper ? GetWindow(wrapper, GW_CHILD) : nullptr;
            return list != nullptr;
        },
        10000));
    ASSERT_EQ(3, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(L"Scan Utility", RowText(list, 0));
    EXPECT_EQ(L"Photo Print", RowText(list, 1));
    ClickRow(list, 1);
    EXPECT_EQ(L"PhotoPrint|0", shelltest::WaitForTestValue(L"Selected", 5000));
    shelltest::DeleteTestValue(L"Selected");
    ClickRow(list, 2);
    EXPECT_EQ(L"PhotoPrint,LabelEditor|0", shelltest::WaitForTestValue(L"Selected", 5000));
    shelltest::DeleteTestValue(L"Selected");
    ClickRow(list, 0);
    EXPECT_EQ(L"ScanUtility,PhotoPrint,LabelEditor|1", shelltest::WaitForTestValue(L"Selected", 5000));
    shelltest::DeleteTestValue(L"Selected");
}

}  // namespace

namespace {

constexpr DWORD kDemoWait = 20000;

using shelltest::Caption;

bool ClickThrough(HWND main, const wchar_t* button)
{
    return shelltest::ClickThrough(main, button, kDemoWait);
}

bool CopyTree(const std::wstring& from, const std::wstring& to)
{
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool copied = true;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            copied = CopyTree(from + L"\\" + name, to + L"\\" + name) && copied;
        else
            copied = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && copied;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return copied;
}

// The download window of this process: a top-level window with the Cancel button and the bar.
HWND FindDownloadWindow()
{
    HWND found = nullptr;
    testsupport::WaitUntil(
        [&] {
            for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, nullptr); w; w = FindWindowExW(nullptr, w, nullptr, nullptr)) {
                DWORD process = 0;
                GetWindowThreadProcessId(w, &process);
                if (process == GetCurrentProcessId() && IsWindowVisible(w) && GetDlgItem(w, IDC_DOWNLOAD_CANCEL) &&
                    GetDlgItem(w, IDC_DOWNLOAD_BAR)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        kDemoWait);
    return found;
}

TEST_F(KelvorDownloadInProcess, TheDemoMediumDownloadsItsTwoApplicationsFromTheWeb)
{
    testsupport::TempDir dir(L"kvdemo");
    const std::wstring medium = dir.file(L"medium");
    ASSERT_TRUE(CopyTree(testsupport::JoinPath(testsupport::ProgramDir(), L"demo_medium"), medium));
    std::wstring base = web_->Http(L"");
    base.pop_back();
    ASSERT_TRUE(testsupport::RunSourceScript(
        L"demo/make_web_demo.py",
        {testsupport::UnixPath(medium), testsupport::UnixPath(web_->root()), base,
         testsupport::UnixPath(fixtures_.signedProgram), fixtures_.publisherThumbprint},
        medium + L"\\web\\demo.ini", 60000));
    for (const wchar_t* library : {L"Velfetch.DLL", L"UnZip.dll"})
        ASSERT_TRUE(CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), library).c_str(),
                              (medium + L"\\" + library).c_str(), FALSE));

    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((medium + L"\\Kelvor4.ini").c_str()));
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((medium + L"\\CDC\\medium.xml").c_str()));
    shelltest::LauncherRun run(medium);
    HWND main = run.WaitForVisibleWindow(kDemoWait);
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Caption(main) == L"Brivane Printer Setup - Language"; }, kDemoWait));
    ASSERT_TRUE(ClickThrough(main, L"NEXT_BTN"));
    ASSERT_TRUE(ClickThrough(main, L"NEXT_BTN"));
    HWND accept = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (accept = shelltest::ControlWindow(main, L"ACCEPT")) != nullptr; },
                                       kDemoWait));
    Sleep(300);
    shelltest::Click(accept, 5, 5);
    ASSERT_TRUE(ClickThrough(main, L"NEXT_BTN"));  // licence
    ASSERT_TRUE(ClickThrough(main, L"NEXT_BTN"));  // options
    ASSERT_EQ(L"Brivane Printer Setup - Software", Caption(main));
    ASSERT_TRUE(ClickThrough(main, L"WEB_BTN"));
    ASSERT_EQ(L"Brivane Printer Setup - Software from the web", Caption(main));
    HWND list = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return (list = GetWindow(shelltest::ControlWindow(main, L"ITEMS"), GW_CHILD)) != nullptr; }, kDemoWait));
    EXPECT_EQ(3, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));  // the manual of the medium, two from the web
    EXPECT_EQ(L"User manual", RowText(list, 0));
    EXPECT_EQ(L"Photo Print (from the web)", RowText(list, 1));
    // The web items show the size of the package the server holds, in whole megabytes rounded up.
    const struct {
        int row;
        const wchar_t* package;
    } webItems[] = {{1, L"PhotoPrint.zip"}, {2, L"LabelEditor.zip"}};
    for (const auto& item : webItems) {
        const size_t bytes = testsupport::ReadBytes(web_->root() + L"\\packages\\" + item.package).size();
        ASSERT_GT(bytes, 0u) << item.package;
        EXPECT_EQ(std::to_wstring((bytes + (1 << 20) - 1) >> 20) + L" MB", RowText(list, item.row, 1)) << item.package;
    }
    Sleep(500);
    testsupport::ScreenCapture::WindowArea(main).SaveBmp(testsupport::JoinPath(testsupport::ProgramDir(), L"demo_web.bmp"));

    HWND download = shelltest::ControlWindow(main, L"DOWNLOAD_BTN");
    ASSERT_NE(nullptr, download);
    shelltest::Click(download, 30, 16);
    HWND window = FindDownloadWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return SendMessageW(GetDlgItem(window, IDC_DOWNLOAD_BAR), PBM_GETPOS, 0, 0) > 0; }, 30000));
    Sleep(500);  // painted
    testsupport::ScreenCapture::WindowArea(window).SaveBmp(
        testsupport::JoinPath(testsupport::ProgramDir(), L"demo_download.bmp"));
    HWND state = nullptr;
    std::wstring outcome;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            state = IsWindowVisible(main) ? shelltest::ControlWindow(main, L"STATE") : nullptr;
            outcome = state ? Caption(state) : std::wstring();
            return outcome.find(L"Setup programs run") != std::wstring::npos;
        },
        90000));
    EXPECT_NE(std::wstring::npos, outcome.find(L"Photo Print: 0 - Label Editor: 0")) << outcome;
    EXPECT_NE(std::wstring::npos, outcome.find(L"Download failed: 0")) << outcome;
    Sleep(500);
    testsupport::ScreenCapture::WindowArea(main).SaveBmp(
        testsupport::JoinPath(testsupport::ProgramDir(), L"demo_web_done.bmp"));
}

}  // namespace
