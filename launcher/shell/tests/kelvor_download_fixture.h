// The launcher on a medium of its own against the loopback web fixture: the web side of the
// install items (disc document, manage documents, signed packages) and the medium that points at it.
#pragma once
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

namespace dltest {

using shelltest::RecordingMedium;

constexpr wchar_t kProxyCaption[] = L"Proxy login for the download";

inline std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

inline bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string CdDocument(const std::string& web, const std::string& shortName)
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

inline std::string ManageDocument(const std::string& url, size_t size)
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

// Items online, everything selected, then the recorded values.
extern const wchar_t kItemsProcedure[];
// Items online, everything selected, the download window, then the first package's program.
extern const wchar_t kDownloadProcedures[];

// The same with the download library answering its state in the form the test is made for: "inside"
// (the entries follow the record in the buffer) or "apart" (in the library's own memory). The
// launcher's process takes the setting from the test's environment.
class KelvorDownloadForms : public KelvorDownload, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        SetEnvironmentVariableA("VELFETCH_STATE_RECORD", GetParam());
        KelvorDownload::SetUp();
    }
    void TearDown() override
    {
        KelvorDownload::TearDown();
        SetEnvironmentVariableA("VELFETCH_STATE_RECORD", nullptr);
    }
};

// The launcher running inside the test process, for what needs the machine table's waits shortened
// or the list view's rows read and clicked.
class KelvorDownloadInProcess : public KelvorDownload {
protected:
    void SetUp() override;
    MachineSeam::Override machine_;
};

}  // namespace dltest
