// Table tests of the consent program's rules: command line, country, items and masks,
// capability texts, spooler names, links, heading font, policy document and stored answers.
#include <gtest/gtest.h>

#include <string>

#include "com_conf_wrap.h"
#include "consent_answers.h"
#include "consent_app.h"
#include "consent_items.h"
#include "framework/heading_font.h"
#include "framework/link_control.h"
#include "framework/win_app.h"
#include "policy_info.h"
#include "printer_probe.h"
#include "scratch_consent_key.h"

using namespace consent;

// Tokens are matched exactly: lower-case or joined forms such as -DW set no flag, yet they still
// make the command line non-empty. A line of blanks alone counts as empty, and the last row shows
// that a tab separates tokens as a space does.
TEST(ConsentCommandLine, TokensChooseWarningMinimisedAndProbe)
{
    struct Row {
        const wchar_t* arguments;
        bool empty, minimised, warn;
    };
    const Row rows[] = {
        {L"", true, false, false},         {L"   ", true, false, false},     {L"-D", false, true, false},
        {L"-W", false, false, true},       {L"-D -W", false, true, true},    {L"  -W   -D ", false, true, true},
        {L"-w -d", false, false, false},   {L"-X", false, false, false},     {L"-DW", false, false, false},
        {L"\t-W", false, false, true},
    };
    for (const Row& row : rows) {
        const CommandLineFlags flags = ParseCommandLine(row.arguments);
        EXPECT_EQ(row.empty, flags.empty) << row.arguments;
        EXPECT_EQ(row.minimised, flags.minimised) << row.arguments;
        EXPECT_EQ(row.warn, flags.warn) << row.arguments;
    }
}

TEST(ConsentCommandLine, ArgumentsFollowTheProgramName)
{
    // The quotes keep the blank inside the path from ending the program name. The run of blanks
    // before the first argument is dropped too, so three spaces and -W give just -W.
    EXPECT_EQ(L"-D -W", framework::ArgumentsOf(L"\"C:\\Program Files\\Z\\ZorvikConsent.exe\" -D -W"));
    EXPECT_EQ(L"-W", framework::ArgumentsOf(L"ZorvikConsent.exe   -W"));
    EXPECT_EQ(L"", framework::ArgumentsOf(L"ZorvikConsent.exe"));
    EXPECT_EQ(L"", framework::ArgumentsOf(L"\"C:\\a b\\ZorvikConsent.exe\""));
}

TEST(ConsentCountry, TextAfterTheLastHyphen)
{
    EXPECT_EQ(L"KR", CountryFromLocaleName(L"ko-KR"));
    // With two hyphens the script part must not leak into the result: zh-Hans-CN gives CN, not
    // Hans-CN. A name without a hyphen has no country and gives an empty string.
    EXPECT_EQ(L"CN", CountryFromLocaleName(L"zh-Hans-CN"));
    EXPECT_EQ(L"", CountryFromLocaleName(L"en"));
    EXPECT_EQ(L"", CountryFromLocaleName(L""));
}

TEST(ConsentCountry, KoreaWithoutConfirmedAgeGetsTheAgeDialog)
{
    struct Row {
        const wchar_t* country;
        int storedAge;  // -1: no value
        bool korean;
    };
    // A stored 1 is the one value here that counts as confirmed; a missing value, 0 and 2 all
    // still ask. The country is compared with case, so kr does not ask even when no age is stored.
    const Row rows[] = {{L"KR", -1, true}, {L"KR", 0, true}, {L"KR", 2, true}, {L"KR", 1, false},
                        {L"kr", -1, false}, {L"US", -1, false}, {L"", 0, false}};
    for (const Row& row : rows) {
        // The key is created inside the loop because the -1 rows need a store without an age
        // value; one shared key would carry the age written by an earlier row into them.
        ScratchConsentKey key;
        if (row.storedAge >= 0)
            key.store().Write(survey::kConsentVerifyAgeOver14, static_cast<DWORD>(row.storedAge));
        EXPECT_EQ(row.korean, NeedsAgeConfirmation(row.country, key.store())) << row.country << " " << row.storedAge;
    }
}

TEST(ConsentItems, MasksBothWays)
{
    // The masks are single bits but not a plain shift of the id: ids 1 and 2 use bits 2 and 3,
    // while ids 3 to 6 use bits 5 to 8. Id 3 is therefore 32, not 16, and code that computes masks
    // must keep that gap.
    const std::pair<int, uint64_t> rows[] = {{1, 4}, {2, 8}, {3, 32}, {4, 64}, {5, 128}, {6, 256}};
    for (const auto& [id, mask] : rows) {
        EXPECT_EQ(mask, ItemIdToMask(id)) << id;
        EXPECT_EQ(id, MaskToItemId(mask)) << id;
    }
    EXPECT_EQ(0u, ItemIdToMask(0));
    EXPECT_EQ(0u, ItemIdToMask(7));
    // 16 is the unused bit between ids 2 and 3, so it maps to no item.
    EXPECT_EQ(0, MaskToItemId(16));
    // A mask must name exactly one item; 4 | 8 is 12, which holds the bits of ids 1 and 2, and
    // gives 0 instead of picking one.
    EXPECT_EQ(0, MaskToItemId(4 | 8));
    // The lookup must compare all 64 bits. Cut to 32 bits this mask would be 4 and would wrongly
    // give item 1.
    EXPECT_EQ(0, MaskToItemId((1ull << 32) | 4));
}

TEST(ConsentItems, AnswerTableAndItemTexts)
{
    const std::pair<DWORD, const wchar_t*> rows[] = {{4, L"agree"},  {5, L"disagree"}, {6, L"unknown"},
                                                     {7, L"notanswer"}, {8, L"answer"}, {9, L"reject"},
                                                     {10, L"3050"}};
    for (const auto& [code, text] : rows)
        EXPECT_STREQ(text, ConsentAnswerText(code)) << code;
    // 3 and 11 lie just outside the table's codes 4 to 10, so these two checks catch an off-by-one
    // at either end. An unknown code gives a null pointer, which callers must test before using
    // the text.
    EXPECT_EQ(nullptr, ConsentAnswerText(3));
    EXPECT_EQ(nullptr, ConsentAnswerText(11));
    // Item 6 takes its value as a plain number and prints it in decimal, whereas items 3 and 4
    // below look theirs up in the answer table, where code 10 becomes 3050.
    EXPECT_EQ(L"12", ItemValueText(6, 12).value());
    EXPECT_EQ(L"agree", ItemValueText(4, 4).value());
    EXPECT_EQ(L"3050", ItemValueText(3, 10).value());
    // Code 2 has no text for this item, and that is reported as an empty optional, distinct from
    // an empty string.
    EXPECT_FALSE(ItemValueText(5, 2).has_value());
}

TEST(ConsentItems, CapabilityTextsMatchWholeTokensOnly)
{
    struct Row {
        const wchar_t* list;
        const wchar_t* value;
        bool found;
    };
    // A plain substring search would fail here: agree is found inside disagree at offset 3, and
    // 0000 inside 10000 at offset 1. A match needs a separator or the end of the list on both
    // sides; the rows use comma, blank, bar and colon. Case matters, and an empty value is not
    // found.
    const Row rows[] = {
        {L"agree,disagree", L"agree", true},     {L"disagree", L"agree", false},
        {L"disagree", L"disagree", true},        {L"notanswer", L"answer", false},
        {L"answer notanswer", L"answer", true},  {L"agree|disagree|unknown", L"unknown", true},
        {L"0000:9999", L"0000", true},           {L"10000", L"0000", false},
        {L"Agree", L"agree", false},             {L"", L"agree", false},
        {L"agree", L"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.found, ContainsToken(row.list, row.value)) << row.list << " / " << row.value;
    EXPECT_FALSE(ContainsToken(nullptr, L"agree"));
}

TEST(ConsentItems, RangesOfTwoDecimalNumbers)
{
    struct Row {
        const wchar_t* range;
        DWORD value;
        bool admitted;
    };
    // Both ends are inclusive, so 5:5 admits 5, while the reversed range 10:1 does not admit 5.
    // The text must be exactly two unsigned decimal numbers around one colon: a sign, a missing
    // part, a third part or a trailing letter rejects it even when the value would fit. The upper
    // bound may reach 4294967295. Larger numbers must be refused, not wrapped: 99999999999 cut to
    // 32 bits is 1215752191, which would admit 5.
    const Row rows[] = {
        {L"1:10", 10, true},   {L"1:10", 1, true},       {L"1:10", 12, false},   {L"1:10", 0, false},
        {L"5:5", 5, true},     {L"10:1", 5, false},      {L"1:", 1, false},      {L":10", 1, false},
        {L"1:10:20", 5, false}, {L"a:10", 5, false},     {L"1:1x", 1, false},    {L"-1:10", 1, false},
        {L"0:4294967295", 4294967295u, true},            {L"0:4294967296", 5, false},
        {L"0:99999999999", 5, false},                    {L"10", 10, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.admitted, RangeAdmits(row.range, row.value)) << row.range << " / " << row.value;
    EXPECT_FALSE(RangeAdmits(nullptr, 1));
}

TEST(ConsentSpooler, UsbPortNames)
{
    // The accepted form is upper-case USB, exactly three digits and at most a closing colon. One
    // digit, four digits or a letter in place of a digit all fail.
    const std::pair<const wchar_t*, bool> rows[] = {
        {L"USB001", true}, {L"USB001:", true}, {L"USB999", true},   {L"USB1", false},  {L"USB0012", false},
        {L"LPT1:", false}, {L"usb001", false}, {L"USB00A", false},  {L"USB001x", false}, {L"", false},
    };
    for (const auto& [port, usb] : rows)
        EXPECT_EQ(usb, IsUsbPortName(port)) << port;
    EXPECT_FALSE(IsUsbPortName(nullptr));
}

TEST(ConsentSpooler, MakerLanguageMonitorNames)
{
    // The name is compared from its start, with or without the maker's name in front, and any
    // ending may follow, such as a version. Another word in front, different case or a missing
    // last letter fails.
    const std::pair<const wchar_t*, bool> rows[] = {
        {L"Brivane XR Language Monitor", true}, {L"XR Language Monitor", true},
        {L"XR Language Monitor 2", true},       {L"Brivane XR Language Monitor v3", true},
        {L"My XR Language Monitor", false},     {L"xr language monitor", false},
        {L"XR Language Monito", false},         {L"", false},
    };
    for (const auto& [name, maker] : rows)
        EXPECT_EQ(maker, IsMakerLanguageMonitorName(name)) << name;
    EXPECT_FALSE(IsMakerLanguageMonitorName(nullptr));
}

TEST(ConsentLinks, OnlyAbsoluteWebUrlsAreTargets)
{
    // The scheme may be in any case, but it must be http or https and be followed by a host. An
    // empty host fails even with a path after it, and so does a blank in the host. Local paths,
    // network shares and other schemes are refused, so a link cannot start a program through them.
    const std::pair<const wchar_t*, bool> rows[] = {
        {L"https://example.com/privacy", true}, {L"http://example.com", true},  {L"HTTPS://EXAMPLE.COM/x", true},
        {L"file:///C:/Windows/notepad.exe", false}, {L"C:\\Windows\\notepad.exe", false},
        {L"javascript:alert(1)", false},        {L"//example.com/x", false},    {L"https://", false},
        {L"https:///path", false},              {L"https://a b", false},        {L"", false},
        {L"ms-settings:privacy", false},        {L"\\\\server\\share\\x.exe", false},
    };
    for (const auto& [url, web] : rows)
        EXPECT_EQ(web, framework::IsWebUrl(url)) << url;
    framework::LinkControl link;
    // The refused address is tried on a fresh control, so the empty url() afterwards shows that
    // nothing of it was kept.
    EXPECT_FALSE(link.SetUrl(L"file:///C:/x.exe"));
    EXPECT_EQ(L"", link.url());
    EXPECT_TRUE(link.SetUrl(L"https://example.com/a"));
    EXPECT_EQ(L"https://example.com/a", link.url());
}

TEST(ConsentHeadingFont, HeightTimesOnePointTwoRoundedDownAndWeightDoubled)
{
    // Rounding goes towards minus infinity, not towards zero: -12 * 1.2 is -14.4 and becomes -15,
    // while 12 * 1.2 is 14.4 and becomes 14. Plain integer division would give -14 for the first.
    // Negative heights are valid in LOGFONTW, where they mean character height, so both signs are
    // covered.
    const std::pair<LONG, LONG> heights[] = {{-12, -15}, {-11, -14}, {-10, -12}, {12, 14}, {15, 18}, {0, 0}};
    for (const auto& [height, expected] : heights) {
        LOGFONTW base = {};
        base.lfHeight = height;
        base.lfWeight = 400;
        base.lfItalic = TRUE;
        wcscpy(base.lfFaceName, L"Tahoma");
        const LOGFONTW heading = framework::HeadingLogFont(base);
        EXPECT_EQ(expected, heading.lfHeight) << height;
        EXPECT_EQ(800, heading.lfWeight);
        // Fields other than height and weight must pass through unchanged, so the heading keeps
        // the style and face of its base font.
        EXPECT_EQ(TRUE, heading.lfItalic);
        EXPECT_STREQ(L"Tahoma", heading.lfFaceName);
    }
}

TEST(ConsentComConf, QueriesAndDeviceCallsFillTheRecord)
{
    // The third argument selects the connection value, 5 when true and 4 when false, and the call
    // kind selects the retry count and link, 0 and 0 for a query against 3 and 1 for a device
    // write.
    TessComConfWrap query;
    FillComConf(query, L"Brivane XR-100", true, CallKind::Query);
    EXPECT_EQ(5u, query.conf()->connection);
    EXPECT_STREQ(L"Brivane XR-100", query.conf()->address);
    EXPECT_EQ(0u, query.conf()->retryCount);
    EXPECT_EQ(0u, query.conf()->link);
    // The callback is set even without a cancel event and then answers 0, so code that calls it
    // needs no separate case for calls that cannot be cancelled.
    ASSERT_NE(nullptr, query.conf()->cancelCheck);
    EXPECT_EQ(0, query.conf()->cancelCheck(query.conf()->cancelContext));

    TessComConfWrap write;
    const std::wstring longName(400, L'p');
    FillComConf(write, longName.c_str(), false, CallKind::DeviceWrite);
    EXPECT_EQ(4u, write.conf()->connection);
    // The 400-character name is cut to 255, and wcslen finding that length shows that the
    // terminator was written after the cut.
    EXPECT_EQ(255u, wcslen(write.conf()->address));
    EXPECT_EQ(3u, write.conf()->retryCount);
    EXPECT_EQ(1u, write.conf()->link);
    EXPECT_EQ(0u, write.conf()->retrySettingsValid);

    // The cancel check answers from the wrap's event when one is attached.
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // The event was created already signalled and with manual reset, so the check sees it at once
    // and answers 1. It must stay open until the check has run.
    write.AttachCancelEvent(event);
    EXPECT_EQ(1, write.conf()->cancelCheck(write.conf()->cancelContext));
    CloseHandle(event);
}

namespace {
// A complete document that passes validation: a version other than 0 and a non-empty address in
// all six URL tags. The rejection test derives its broken variants from it, so it must stay valid.
const char kValidDocument[] =
    "<?xml version=\"1.0\"?>\n<policy>\n<version>7</version>\n"
    "<privacy_policy_ww>https://example.com/pp</privacy_policy_ww>\n"
    "<privacy_policy_cn>https://example.cn/pp</privacy_policy_cn>\n"
    "<service_detail_ww>https://example.com/sd</service_detail_ww>\n"
    "<service_detail_cn>https://example.cn/sd</service_detail_cn>\n"
    "<analysis_detail_ww>https://example.com/ad</analysis_detail_ww>\n"
    "<analysis_detail_cn>https://example.cn/ad</analysis_detail_cn>\n</policy>\n";

// Widens char by char without decoding, which is right for ASCII text alone.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    const size_t at = text.find(from);
    // A pattern that is not found leaves the text unchanged. In the rejection test the document
    // then stays valid and the row fails, so a mistyped pattern does not go unnoticed.
    if (at != std::wstring::npos)
        text.replace(at, from.size(), to);
    return text;
}
}  // namespace

TEST(ConsentPolicyDocument, ValuesByTagSearch)
{
    const std::wstring text = Wide(kValidDocument);
    EXPECT_EQ(L"7", PolicyValueOf(text, kPolicyVersion));
    EXPECT_EQ(L"https://example.com/pp", PolicyValueOf(text, kPrivacyPolicyWw));
    EXPECT_EQ(L"https://example.cn/ad", PolicyValueOf(text, kAnalysisDetailCn));
    // The index is checked at both ends: 7 is one past the last tag and -1 lies before the first,
    // and both give an empty string.
    EXPECT_EQ(L"", PolicyValueOf(text, 7));
    EXPECT_EQ(L"", PolicyValueOf(text, -1));
    // A version that cannot be read gives 0, while a missing address gives an empty string;
    // validation refuses both.
    EXPECT_EQ(L"0", PolicyValueOf(L"<other/>", kPolicyVersion));
    EXPECT_EQ(L"0", PolicyValueOf(L"</version>3<version>", kPolicyVersion)) << "closing tag first";
    // The opening tag is searched for literally, so a tag with an attribute is not recognised.
    EXPECT_EQ(L"", PolicyValueOf(L"<service_detail_ww a=\"1\">x</service_detail_ww>", kServiceDetailWw));
    EXPECT_TRUE(IsValidPolicyDocument(text));
}

TEST(ConsentPolicyDocument, IncompleteOrVersionZeroDocumentsAreRejected)
{
    const std::wstring text = Wide(kValidDocument);
    // Each pair damages one thing and leaves the rest intact: the version is zero, empty or gone,
    // an address element is gone, empty or unclosed, or an opening tag carries an attribute. A
    // single such defect is enough to reject the whole document.
    const std::pair<std::wstring, std::wstring> variants[] = {
        {L"<version>7</version>", L"<version>0</version>"},
        {L"<version>7</version>", L"<version></version>"},
        {L"<version>7</version>", L""},
        {L"<analysis_detail_cn>https://example.cn/ad</analysis_detail_cn>", L""},
        {L"<privacy_policy_ww>https://example.com/pp</privacy_policy_ww>", L"<privacy_policy_ww></privacy_policy_ww>"},
        {L"<service_detail_cn>https://example.cn/sd</service_detail_cn>", L"<service_detail_cn>x"},
        {L"<privacy_policy_cn>", L"<privacy_policy_cn id=\"1\">"},
    };
    for (const auto& [from, to] : variants)
        EXPECT_FALSE(IsValidPolicyDocument(Replace(text, from, to))) << from << " -> " << to;
}

TEST(ConsentAnswers, OkStoresAnswersAndVersion)
{
    ScratchConsentKey key;
    ConsentAnswers answers;
    answers.documentVersion = 3;
    answers.service = true;
    answers.analysis = false;
    StoreAnswers(key.store(), answers);
    EXPECT_EQ(3u, key.store().Read(survey::kConsentVersion));
    EXPECT_EQ(1u, key.store().Read(survey::kConsentService));
    // A refusal is stored as 0, not left out, so Exists is checked besides the number to tell it
    // from a question never answered.
    EXPECT_TRUE(key.store().Exists(survey::kConsentAnalysis));
    EXPECT_EQ(0u, key.store().Read(survey::kConsentAnalysis));
    EXPECT_FALSE(key.store().Exists(survey::kConsentVerifyAgeOver14)) << "age not asked";

    // The stored version is now 3, equal to the document's, and an equal version still allows a
    // box to go from 0 to 1. Setting the age makes it be stored this time.
    answers.age = 1;
    answers.analysis = true;
    StoreAnswers(key.store(), answers);
    EXPECT_EQ(1u, key.store().Read(survey::kConsentAnalysis));
    EXPECT_EQ(1u, key.store().Read(survey::kConsentVerifyAgeOver14));
}

TEST(ConsentAnswers, NewerStoredVersionOnlyClearsUncheckedBoxes)
{
    ScratchConsentKey key;
    // The stored version 5 is newer than the document's 3, so the answers given to the older text
    // may withdraw consent but not grant it or lower the version. Analysis drops from 1 to 0,
    // service stays 1, and the age is not written although it was given.
    key.store().Write(survey::kConsentVersion, 5);
    key.store().Write(survey::kConsentService, 1);
    key.store().Write(survey::kConsentAnalysis, 1);
    ConsentAnswers answers;
    answers.documentVersion = 3;
    answers.service = true;
    answers.analysis = false;
    answers.age = 1;
    StoreAnswers(key.store(), answers);
    EXPECT_EQ(5u, key.store().Read(survey::kConsentVersion));
    EXPECT_EQ(1u, key.store().Read(survey::kConsentService));
    EXPECT_EQ(0u, key.store().Read(survey::kConsentAnalysis));
    EXPECT_FALSE(key.store().Exists(survey::kConsentVerifyAgeOver14));
}

TEST(ConsentAnswers, CancelWritesOnlyAMissingAnalysis)
{
    ScratchConsentKey key;
    StoreCancel(key.store());
    EXPECT_TRUE(key.store().Exists(survey::kConsentAnalysis));
    EXPECT_EQ(0u, key.store().Read(survey::kConsentAnalysis));
    // The count of one shows that cancelling writes no version, service or age beside the analysis
    // value.
    EXPECT_EQ(1u, key.ValueCount());

    // An existing consent must survive a cancel, so the second call has to leave the 1 alone
    // instead of resetting it to 0.
    key.store().Write(survey::kConsentAnalysis, 1);
    StoreCancel(key.store());
    EXPECT_EQ(1u, key.store().Read(survey::kConsentAnalysis));
}
