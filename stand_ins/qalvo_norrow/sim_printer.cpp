/*
 * Answers the printer commands from a table of text settings. handle() records a command, lets an
 * injected fault or a forced NG take precedence, and otherwise calls the matching method, which
 * appends its responses to the caller's list. StartResource opens a job, possibly after a
 * challenge and its answer, and the job's ID must come with the data and end commands until
 * EndResource clears it. The security values come from security_, which ensureSecurity() loads on
 * demand. Job, challenge and authentication state is shared by these methods and dropped by
 * reset().
 */
#include "sim_printer.h"
#include "text_convert.h"

#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace sim {

namespace {

// An empty setting is a different case: its element is still sent, with empty text.
const wchar_t kAbsent[] = L"<none>";

// Defaults of a healthy printer that supports everything the library asks.
const std::pair<const wchar_t*, const wchar_t*> kDefaults[] = {
    {L"status", L"idle"},
    {L"auth_type", L"password"},
    {L"encryption_type", L"aes128"},
    {L"questionnaire_record_type", L"xml"},
    {L"questionnaire_type", L"ENQ_TYPE1"},
    {L"agreement_type", L"typeB"},
    {L"support_data_format", L"xml,bin"},
    {L"password", L""},
    {L"require_auth", L"0"},
    {L"record", L"<pli><model>Brivane PX-100</model><pages>1234</pages><ink>black 40%</ink></pli>"},
    {L"record_size", L"0"},
    {L"record_format", L"xml"},
    {L"record_key", L"record=pli-key-1"},
    {L"cipher", L"4"},
    {L"key_index", L"3"},
    {L"block_size", L"1024"},
    {L"checksum", L"cumulative"},
    {L"tamper_block", L"-1"},
    {L"datasize_override", L""},
    {L"challenge", L""},
    {L"omit_jobid", L"0"},
    {L"hooks", L"0"},
    {L"security_file", L""},
    {L"cipher_params_extra", L""},
    {L"delay_ms", L"0"},
};

std::string narrow(const std::wstring& text)
{
    return textconv::ToUtf8(text.c_str());  // up to the first NUL, as the transport's texts end
}

std::wstring widen(const std::string& text)
{
    // Copies char by char without decoding UTF-8, so it suits ASCII text such as hex strings and
    // IDs.
    return std::wstring(text.begin(), text.end());
}

// Returns the first parameter of that name, or null. Callers use it instead of paramValue() when a
// missing parameter must be told apart from an empty one.
const cmdparam_t* findParam(const cmdspec_t& command, const wchar_t* name)
{
    for (uint32_t i = 0; i < command.param_count; ++i) {
        if (command.params[i].name && wcscmp(command.params[i].name, name) == 0)
            return &command.params[i];
    }
    return nullptr;
}

std::wstring paramValue(const cmdspec_t& command, const wchar_t* name)
{
    const cmdparam_t* p = findParam(command, name);
    return p && p->value ? p->value : L"";
}

std::wstring describe(const cmdspec_t& command, uint32_t flags)
{
    std::wstring line = std::wstring(command.service) + L"/" + command.operation;
    for (uint32_t i = 0; i < command.param_count; ++i) {
        line += L" ";
        line += command.params[i].name ? command.params[i].name : L"";
        line += L"=";
        line += command.params[i].value ? command.params[i].value : L"";
    }
    // The tail needs at most 35 characters, with ten digits of size and eight of flags, so 64 is
    // ample.
    wchar_t tail[64];
    swprintf(tail, 64, L" #data=%u #flags=0x%08x", command.data_size, flags);
    return line + tail;
}

std::string randomChallenge()
{
    // The counter lives on between calls and takes in the tick count, so successive challenges
    // differ. Sixteen bytes become 32 hex digits, taken from bits 16 to 23 because the low bits of
    // such a generator vary least.
    static unsigned counter = 0x5a17;
    std::string text;
    for (int i = 0; i < 16; ++i) {
        counter = counter * 1103515245u + 12345u + GetTickCount();
        char buf[3];
        snprintf(buf, sizeof buf, "%02x", (counter >> 16) & 0xFF);
        text += buf;
    }
    return text;
}

}  // namespace

Printer::Printer()
{
    reset();
}

// Clearing securityLoadedFrom_ makes the next ensureSecurity() read the file again. nextJob_ and
// dllFolder_ are left alone, so job IDs go on rising across resets.
void Printer::reset()
{
    settings_.clear();
    for (const auto& row : kDefaults)
        settings_[row.first] = row.second;
    faults_.clear();
    transcript_.clear();
    pendingChallenges_.clear();
    jobId_.clear();
    jobDescription_.clear();
    authenticated_ = false;
    questionnaire_.clear();
    hasQuestionnaire_ = false;
    securityLoadedFrom_.clear();
}

bool Printer::set(const std::wstring& key, const std::wstring& value)
{
    if (key.compare(0, 6, L"fault.") == 0) {
        std::wstring action = value;
        int remaining = -1;
        size_t x = value.find(L'x');
        // "5x2" means code 5 for two commands. The digit test is needed because
        // "noresponse-expected" contains an x too and must stay whole.
        if (x != std::wstring::npos && x > 0 && iswdigit(value[0])) {
            action = value.substr(0, x);
            remaining = _wtoi(value.c_str() + x + 1);
        }
        if (value.empty())
            faults_.erase(key.substr(6));
        else
            faults_[key.substr(6)] = Fault{action, remaining};
        return true;
    }
    // These keys are accepted for any operation name and are not in the defaults. An empty ng
    // value still forces an NG, so reset() is what removes one.
    if (key.compare(0, 3, L"ng.") == 0 || key.compare(0, 9, L"response.") == 0) {
        settings_[key] = value;
        return true;
    }
    // The defaults double as the list of known keys, so a misspelt key is refused instead of being
    // stored.
    if (settings_.find(key) == settings_.end())
        return false;
    settings_[key] = value;
    return true;
}

bool Printer::loadSettings(const std::wstring& path)
{
    std::vector<wchar_t> buf(32768, L'\0');
    DWORD n = GetPrivateProfileSectionW(L"printer", buf.data(), static_cast<DWORD>(buf.size()), path.c_str());
    if (n == 0)
        return false;
    // The section arrives as NUL-terminated lines with an empty one at the end, which stops the
    // loop.
    for (const wchar_t* p = buf.data(); *p; p += wcslen(p) + 1) {
        std::wstring line = p;
        size_t eq = line.find(L'=');
        // Splitting at the first equals sign keeps later ones in the value:
        // "record_key=record=pli-key-1" sets record_key to "record=pli-key-1". Unknown keys are
        // passed over.
        if (eq != std::wstring::npos)
            set(line.substr(0, eq), line.substr(eq + 1));
    }
    return true;
}

std::wstring Printer::setting(const std::wstring& key) const
{
    auto it = settings_.find(key);
    return it == settings_.end() ? std::wstring() : it->second;
}

int Printer::intSetting(const std::wstring& key, int fallback) const
{
    std::wstring text = setting(key);
    // The fallback covers a missing or empty setting; text that is not a number gives 0.
    return text.empty() ? fallback : _wtoi(text.c_str());
}

bool Printer::present(const std::wstring& key) const
{
    return setting(key) != kAbsent;
}

bool Printer::ensureSecurity()
{
    std::wstring path = setting(L"security_file");
    if (path.empty())
        path = dllFolder_ + L"\\ormisec.ini";
    // Loads again when the path setting has changed or the last attempt did not succeed, so a file
    // that appears later is picked up by the next command.
    if (securityLoadedFrom_ == path && security_.loaded())
        return true;
    securityLoadedFrom_ = path;
    return security_.load(path);
}

bool Printer::takeFault(const std::wstring& operation, int& code, uint32_t& expected, bool& noResponse)
{
    auto it = faults_.find(operation);
    if (it == faults_.end())
        return false;
    // Copied because the erase below would leave the iterator dangling. With "5x2" the count goes
    // from 2 to 1, then to 0, and the third command is answered normally; -1 is never counted
    // down.
    Fault fault = it->second;
    if (it->second.remaining > 0 && --it->second.remaining == 0)
        faults_.erase(it);
    noResponse = fault.action == L"noresponse" || fault.action == L"noresponse-expected";
    expected = fault.action == L"noresponse-expected" ? 0 : 1;
    code = noResponse ? 0 : _wtoi(fault.action.c_str());
    return true;
}

Response Printer::ok() const
{
    Response r;
    r.params.push_back({L"ormi:response", L"OK", {}});
    return r;
}

Response Printer::ng(const std::wstring& detail, bool withDetail) const
{
    Response r;
    r.params.push_back({L"ormi:response", L"NG", {}});
    if (withDetail)
        r.params.push_back({L"ormi:response_detail", detail, {}});
    return r;
}

int Printer::handle(const cmdspec_t& command, uint32_t flags, std::vector<Response>& out, uint32_t& expected)
{
    std::wstring operation = command.operation;
    // Recorded before any fault is applied, so the transcript also shows commands that got no
    // answer.
    transcript_.push_back(describe(command, flags));
    expected = 1;
    int code = 0;
    bool noResponse = false;
    if (takeFault(operation, code, expected, noResponse))
        return code;
    // A forced NG returns before the operation runs, so job and challenge state stay as they were.
    auto ngIt = settings_.find(L"ng." + operation);
    if (ngIt != settings_.end()) {
        out.push_back(ng(ngIt->second, !ngIt->second.empty()));
        return 0;
    }
    if (operation == L"GetStatus")
        status(out);
    else if (operation == L"GetCapability")
        capabilities(out);
    else if (operation == L"StartResource")
        start(command, out);
    else if (operation == L"ReceiveData")
        receive(command, out);
    else if (operation == L"SendData")
        sendData(command, out);
    else if (operation == L"EndResource")
        end(command, out);
    else
        out.push_back(ng(L"NotSupportOperation", true));
    // The override comes after the operation has run, so a StartResource reported as something
    // else has still opened its job. It changes the first response alone, whose first parameter is
    // the ormi:response that ok() and ng() put there.
    auto responseIt = settings_.find(L"response." + operation);
    if (responseIt != settings_.end() && !out.empty()) {
        auto& params = out.front().params;
        if (responseIt->second == kAbsent)
            params.erase(params.begin());
        else
            params.front().value = responseIt->second;
    }
    return 0;
}

void Printer::status(std::vector<Response>& out) const
{
    Response r = ok();
    if (present(L"status"))
        r.params.push_back({L"ormi:status", setting(L"status"), {}});
    out.push_back(r);
}

// The capability elements sit below a container element, as the printer's answer nests them.
void Printer::capabilities(std::vector<Response>& out) const
{
    Response r = ok();
    Param container{L"ormi:capability", L"", {}};
    const std::pair<const wchar_t*, const wchar_t*> elements[] = {
        {L"auth_type", L"vbr:auth_type"},
        {L"encryption_type", L"vbr:encryption_type"},
        {L"questionnaire_record_type", L"vbr:questionnaire_record_type"},
        {L"questionnaire_type", L"vbr:questionnaire_type"},
        {L"agreement_type", L"vbr:agreement_type"},
    };
    for (const auto& element : elements) {
        if (present(element.first))
            container.children.push_back({element.second, setting(element.first), {}});
    }
    r.params.push_back(container);
    // Sits beside the container at the top level, unlike the elements above.
    if (present(L"support_data_format"))
        r.params.push_back({L"ormi:support_data_format", setting(L"support_data_format"), {}});
    out.push_back(r);
}

std::string Printer::cipherParams() const
{
    // Two 8-digit hex fields: cipher 4 and key index 3 give "0000000400000003".
    char buf[32];
    snprintf(buf, sizeof buf, "%08x%08x", static_cast<unsigned>(intSetting(L"cipher", 4)),
             static_cast<unsigned>(intSetting(L"key_index", 3)));
    return buf + narrow(setting(L"cipher_params_extra"));
}

// Runs in up to two exchanges. A command with vbr:zkdatakey3 asks for a challenge; a second one
// with the same job description brings the answer in vbr:zkdatakey2. A command with neither opens
// an unauthenticated job unless require_auth is set.
void Printer::start(const cmdspec_t& command, std::vector<Response>& out)
{
    std::string description = narrow(paramValue(command, L"ormi:job_description"));
    bool security = ensureSecurity();
    if (findParam(command, L"vbr:zkdatakey3")) {
        if (!security || narrow(paramValue(command, L"vbr:zkdatakey3")) != security_.authRequestValue()) {
            out.push_back(ng(L"AuthenticationError", true));
            return;
        }
        std::string challenge = setting(L"challenge").empty() ? randomChallenge() : narrow(setting(L"challenge"));
        // Stored under the job description, which ties the later answer to this request; asking
        // again replaces the challenge. The reply is an NG without detail that carries the
        // challenge, and no job is opened yet.
        pendingChallenges_[description] = challenge;
        Response r = ng(L"", false);
        r.params.push_back({L"vbr:zkdatakey4", widen(challenge), {}});
        r.params.push_back({L"ormi:job_description", widen(description), {}});
        out.push_back(r);
        return;
    }
    // Cleared before the checks, so an earlier job's authentication does not carry over when this
    // attempt is refused.
    authenticated_ = false;
    if (findParam(command, L"vbr:zkdatakey2")) {
        auto pending = pendingChallenges_.find(description);
        std::string user = narrow(paramValue(command, L"vbr:zkdatakey1"));
        std::string answer = narrow(paramValue(command, L"vbr:zkdatakey2"));
        bool good = security && pending != pendingChallenges_.end() && user == security_.userName() &&
                    answer == security_.answer(narrow(setting(L"password")), pending->second, description);
        // A challenge is used up by the first answer, right or wrong, so a retry has to ask for a
        // new one.
        if (pending != pendingChallenges_.end())
            pendingChallenges_.erase(pending);
        if (!good) {
            out.push_back(ng(L"AuthenticationError", true));
            return;
        }
        authenticated_ = true;
    } else if (intSetting(L"require_auth", 0)) {
        out.push_back(ng(L"AuthenticationSettingRequired", true));
        return;
    }
    wchar_t id[16];
    // Padded to eight digits: 4711 becomes "00004711" and the next job "00004712".
    swprintf(id, 16, L"%08u", nextJob_++);
    jobId_ = id;
    jobDescription_ = description;
    Response r = ok();
    // Leaves the ID out of the answer alone; the job is open and later commands must still name
    // it.
    if (!intSetting(L"omit_jobid", 0))
        r.params.push_back({L"ormi:jobID", jobId_, {}});
    r.params.push_back({L"ormi:job_description", widen(description), {}});
    if (security) {
        // Built once so that the check value covers exactly the text sent in vbr:zkdatakey7.
        std::string params = cipherParams();
        r.params.push_back({L"vbr:zkdatakey7", widen(params), {}});
        r.params.push_back({L"vbr:zkdatakey8", widen(security_.hintCheck(description, narrow(jobId_), params)), {}});
    }
    out.push_back(r);
}

std::vector<uint8_t> Printer::recordPlainText() const
{
    int size = intSetting(L"record_size", 0);
    if (size <= 0) {
        std::string text = narrow(setting(L"record"));
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    // Repeatable filler of capital letters. The i / 13 term shifts the pattern: i = 13 gives 92 %
    // 26 = 14, an 'O', and the text repeats after 169 bytes instead of 26.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>('A' + (i * 7 + i / 13) % 26);
    return data;
}

void Printer::receive(const cmdspec_t& command, std::vector<Response>& out)
{
    // The empty test matters when no job is open: a command without a job ID would otherwise match
    // the empty jobId_.
    if (paramValue(command, L"ormi:jobID") != jobId_ || jobId_.empty()) {
        out.push_back(ng(L"IllegalJobID", true));
        return;
    }
    if (!ensureSecurity()) {
        out.push_back(ng(L"IllegalOperation", true));
        return;
    }
    std::vector<uint8_t> sealed = security_.encipher(narrow(setting(L"record_key")), intSetting(L"cipher", 4),
                                                     intSetting(L"key_index", 3), recordPlainText());
    size_t blockSize = static_cast<size_t>(intSetting(L"block_size", 1024));
    // A block size of 0 would never advance offset, and the loop below would not end.
    if (blockSize == 0)
        blockSize = 1024;
    std::wstring mode = setting(L"checksum");
    int tamper = intSetting(L"tamper_block", -1);
    uint32_t total = 0;
    size_t offset = 0;
    int index = 0;
    // Cuts the enciphered record into one response per block: 2500 bytes at 1024 give 1024, 1024
    // and 452. The test at the end means an empty record would still get one response.
    do {
        size_t n = std::min(blockSize, sealed.size() - offset);
        Response r = ok();
        r.params.push_back({L"ormi:jobID", jobId_, {}});
        if (present(L"record_format"))
            r.params.push_back({L"ormi:format", setting(L"record_format"), {}});
        std::wstring declared = setting(L"datasize_override");
        r.params.push_back({L"ormi:datasize", declared.empty() ? std::to_wstring(n) : declared, {}});
        r.data.assign(sealed.begin() + static_cast<std::ptrdiff_t>(offset),
                      sealed.begin() + static_cast<std::ptrdiff_t>(offset + n));
        uint32_t sum = byteSum(r.data);
        // With block sums of 300 and 200, cumulative mode covers 300 and then 500, per-block mode
        // 300 and then 200. Another mode sends no checksum.
        total += sum;
        if (mode == L"cumulative")
            r.params.push_back({L"vbr:zkdatakey6", widen(security_.checksum(total, true)), {}});
        else if (mode == L"perblock")
            r.params.push_back({L"vbr:zkdatakey5", widen(security_.checksum(sum, false)), {}});
        // Changed after the sums were taken, so the block no longer matches its checksum. Blocks
        // count from 0, which is why -1 touches none.
        if (index == tamper && !r.data.empty())
            r.data[r.data.size() / 2] ^= 0x5A;
        out.push_back(r);
        offset += n;
        ++index;
    } while (offset < sealed.size());
}

void Printer::sendData(const cmdspec_t& command, std::vector<Response>& out)
{
    if (paramValue(command, L"ormi:jobID") != jobId_ || jobId_.empty()) {
        out.push_back(ng(L"IllegalJobID", true));
        return;
    }
    std::vector<uint8_t> body(command.data, command.data + command.data_size);
    // The declared size is compared as text, so it must be plain decimal without leading zeros.
    bool sizeOk = paramValue(command, L"ormi:datasize") == std::to_wstring(body.size());
    bool sumOk = ensureSecurity() &&
                 narrow(paramValue(command, L"vbr:zkdatakey6")) == security_.checksum(byteSum(body), true);
    // The password setting serves as key when start() has authenticated this job.
    std::string key = authenticated_ ? narrow(setting(L"password")) : std::string();
    std::vector<uint8_t> plain;
    // The body must come whole in one command, hence OFF. The checks run left to right, so
    // decipher() is not reached without loaded security data. Every failure gives the same detail
    // and keeps the last accepted questionnaire.
    if (!sizeOk || !sumOk || paramValue(command, L"ormi:continue") != L"OFF" ||
        !security_.decipher(key, intSetting(L"cipher", 4), intSetting(L"key_index", 3), body, plain)) {
        out.push_back(ng(L"ParameterError", true));
        return;
    }
    questionnaire_ = plain;
    // Kept apart from the bytes so that an accepted but empty questionnaire differs from none.
    hasQuestionnaire_ = true;
    Response r = ok();
    r.params.push_back({L"ormi:jobID", jobId_, {}});
    out.push_back(r);
}

void Printer::end(const cmdspec_t& command, std::vector<Response>& out)
{
    if (paramValue(command, L"ormi:jobID") != jobId_ || jobId_.empty()) {
        out.push_back(ng(L"IllegalJobID", true));
        return;
    }
    // From here the old ID is refused with IllegalJobID, a second EndResource included. Pending
    // challenges and the accepted questionnaire remain.
    jobId_.clear();
    authenticated_ = false;
    out.push_back(ok());
}

}  // namespace sim
