// The simulated printer behind the stand-in transport: answers the command protocol from its
// settings, keeps a transcript of every command and counts what it hands out.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "sim_security.h"
#include "transport_api.h"

namespace sim {

struct Param {
    std::wstring name;
    std::wstring value;
    std::vector<Param> children;
};

struct Response {
    std::vector<Param> params;
    std::vector<uint8_t> data;
};

class Printer {
public:
    Printer();
    void reset();
    bool set(const std::wstring& key, const std::wstring& value);
    bool loadSettings(const std::wstring& path);
    void setDllFolder(const std::wstring& folder) { dllFolder_ = folder; }

    // One exchange: a transport result, the responses and the response-expected state.
    int handle(const cmdspec_t& command, uint32_t flags, std::vector<Response>& responses, uint32_t& expected);

    size_t commandCount() const { return transcript_.size(); }
    const std::wstring& commandAt(size_t i) const { return transcript_[i]; }
    const std::vector<uint8_t>* lastQuestionnaire() const { return hasQuestionnaire_ ? &questionnaire_ : nullptr; }
    bool hooksEnabled() const { return intSetting(L"hooks", 0) != 0; }
    // How long the printer takes to answer each command, at most a minute.
    unsigned answerDelayMs() const
    {
        int ms = intSetting(L"delay_ms", 0);
        return ms <= 0 ? 0u : (ms > 60000 ? 60000u : static_cast<unsigned>(ms));
    }

private:
    struct Fault {
        std::wstring action;  // a transport code, "noresponse" or "noresponse-expected"
        int remaining;        // -1: every time
    };

    std::wstring setting(const std::wstring& key) const;
    int intSetting(const std::wstring& key, int fallback) const;
    bool present(const std::wstring& key) const;
    bool ensureSecurity();
    bool takeFault(const std::wstring& operation, int& code, uint32_t& expected, bool& noResponse);

    Response ok() const;
    Response ng(const std::wstring& detail, bool withDetail) const;
    void capabilities(std::vector<Response>& out) const;
    void status(std::vector<Response>& out) const;
    void start(const cmdspec_t& command, std::vector<Response>& out);
    void receive(const cmdspec_t& command, std::vector<Response>& out);
    void sendData(const cmdspec_t& command, std::vector<Response>& out);
    void end(const cmdspec_t& command, std::vector<Response>& out);
    std::string cipherParams() const;
    std::vector<uint8_t> recordPlainText() const;

    std::map<std::wstring, std::wstring> settings_;
    std::map<std::wstring, Fault> faults_;
    std::vector<std::wstring> transcript_;
    std::wstring dllFolder_;
    PrinterSecurity security_;
    std::wstring securityLoadedFrom_;
    std::map<std::string, std::string> pendingChallenges_;  // job description -> challenge
    std::wstring jobId_;
    std::string jobDescription_;
    bool authenticated_ = false;
    unsigned nextJob_ = 4711;
    std::vector<uint8_t> questionnaire_;
    bool hasQuestionnaire_ = false;
};

}  // namespace sim
