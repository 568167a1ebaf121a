// The printer side of the command security scheme, with its own reading of the shared key
// material (the ormisec.ini setting) and its own digests and ciphers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Only load changes the object; the other methods are const or static, so their results depend on
// the loaded tables and the arguments alone.
class PrinterSecurity {
public:
    bool load(const std::wstring& iniPath);
    bool loaded() const { return loaded_; }

    const std::string& authRequestValue() const { return authRequest_; }
    const std::string& userName() const { return userName_; }

    static std::string keyText(const std::string& password);
    std::string checksum(uint32_t sum, bool cumulative) const;
    std::string answer(const std::string& password, const std::string& challenge, const std::string& jobDescription) const;
    std::string hintCheck(const std::string& jobDescription, const std::string& jobId, const std::string& cipherParams) const;
    std::vector<uint8_t> encipher(const std::string& password, uint32_t kind, uint32_t keyIndex,
                                  const std::vector<uint8_t>& plain) const;
    bool decipher(const std::string& password, uint32_t kind, uint32_t keyIndex, const std::vector<uint8_t>& cipher,
                  std::vector<uint8_t>& plain) const;

private:
    void keyAndIv(const std::string& password, uint32_t keyIndex, uint8_t (&key)[16], uint8_t (&iv)[16]) const;

    // True only after load has read every table and key index pair.
    bool loaded_ = false;
    std::string authRequest_, userName_, answerText_, blockSuffix_, cumulativeSuffix_, hintSuffix_;
    // Sizes that load enforces, as rows by bytes: round_ 16 by 10, perm_ 18 by 32, block_ 32 by
    // 32, salt_ and iv_ 16 by 16.
    std::vector<std::vector<uint8_t>> round_, perm_, block_, salt_, iv_;
    // First is a row of salt_, second a row of iv_, both from 0 to 15.
    std::vector<std::pair<unsigned, unsigned>> keyIndex_;
};

// With the defaults it sums the whole of data; a start beyond the end gives 0.
uint32_t byteSum(const std::vector<uint8_t>& data, size_t from = 0, size_t count = SIZE_MAX);

}  // namespace sim
