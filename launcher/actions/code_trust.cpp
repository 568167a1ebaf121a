// Under Wine the trust provider checks the file's digest and the signature of its signer but does
// not ask for a chain to a trusted root; the pinned certificate is what makes a signer the maker.
#include "code_trust.h"

#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>

#include <cwctype>

namespace {

// Returns 0 to 15, or -1 for a character that is no hex digit; both letter cases are accepted.
int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    c = static_cast<wchar_t>(towupper(c));
    return c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
}

// Reads a SHA-256 thumbprint of 64 hex digits, with colons, spaces and tabs allowed between them.
// On failure pin may be partly filled, so it counts only when the result is true.
bool ParsePin(const std::wstring& text, PublisherPin& pin)
{
    size_t digits = 0;
    for (wchar_t c : text) {
        if (c == L':' || c == L' ' || c == L'\t')
            continue;
        const int value = HexValue(c);
        // The limit is tested before the write, so a 65th digit fails instead of landing behind
        // the last byte.
        if (value < 0 || digits >= 64)
            return false;
        // An even digit sets the high half and the next one adds the low half: "3A" stores 0x30,
        // then 0x3A.
        pin[digits / 2] = static_cast<BYTE>(digits % 2 == 0 ? value << 4 : pin[digits / 2] | value);
        ++digits;
    }
    return digits == 64;
}

bool Sha256(const BYTE* data, DWORD size, PublisherPin& hash)
{
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT asks for a temporary context without a stored key container, which is
    // enough for hashing.
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        return false;
    HCRYPTHASH handle = 0;
    DWORD length = static_cast<DWORD>(hash.size());
    const bool ok = CryptCreateHash(provider, CALG_SHA_256, 0, 0, &handle) && CryptHashData(handle, data, size, 0) &&
                    CryptGetHashParam(handle, HP_HASHVAL, hash.data(), &length, 0) && length == hash.size();
    if (handle)
        CryptDestroyHash(handle);
    CryptReleaseContext(provider, 0);
    return ok;
}

// The leaf certificate of the file's first signer, from the provider data of a verification.
PCCERT_CONTEXT SignerCertificate(HANDLE stateData)
{
    // The returned certificate belongs to the verification state and is valid only until that
    // state is closed.
    CRYPT_PROVIDER_DATA* data = WTHelperProvDataFromStateData(stateData);
    CRYPT_PROVIDER_SGNR* signer = data ? WTHelperGetProvSignerFromChain(data, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* cert = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    return cert ? cert->pCert : nullptr;
}

// Compares the hash of the whole encoded certificate, not a name in it, so a renewed certificate
// needs a pin of its own. A missing certificate or a failed hash counts as not pinned.
bool IsPinned(PCCERT_CONTEXT certificate, const std::vector<PublisherPin>& pins)
{
    PublisherPin thumbprint{};
    if (!certificate || !Sha256(certificate->pbCertEncoded, certificate->cbCertEncoded, thumbprint))
        return false;
    for (const PublisherPin& pin : pins)
        if (pin == thumbprint)
            return true;
    return false;
}

TrustVerdict Verify(const std::wstring& path, HANDLE file, const std::vector<PublisherPin>& pins)
{
    WINTRUST_FILE_INFO fileInfo{sizeof(fileInfo)};
    fileInfo.pcwszFilePath = path.c_str();
    // With the open handle passed along, the check reads the file the caller holds and does not
    // open the path again.
    fileInfo.hFile = file;
    WINTRUST_DATA trust{sizeof(trust)};
    trust.dwUIChoice = WTD_UI_NONE;
    trust.fdwRevocationChecks = WTD_REVOKE_NONE;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &fileInfo;
    // Keeps the provider's state after the call, since the signer's certificate is read from it
    // below.
    trust.dwStateAction = WTD_STATEACTION_VERIFY;
    trust.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL | WTD_REVOCATION_CHECK_NONE;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window tells the provider that no user is present to be asked.
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    TrustVerdict verdict;
    // These three codes mean that no usable signature was found. Any other error, including one
    // about the certificate chain, becomes BadSignature; pins are compared only after success.
    if (status == TRUST_E_NOSIGNATURE || status == TRUST_E_SUBJECT_FORM_UNKNOWN || status == TRUST_E_PROVIDER_UNKNOWN)
        verdict = TrustVerdict::NotSigned;
    else if (status != ERROR_SUCCESS)
        verdict = TrustVerdict::BadSignature;
    else
        verdict = IsPinned(SignerCertificate(trust.hWVTStateData), pins) ? TrustVerdict::Trusted
                                                                          : TrustVerdict::OtherPublisher;
    // The close call frees the state whatever the verdict was. It has to follow IsPinned, which
    // still reads the certificate from that state.
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    return verdict;
}

// Length of the volume root of a full path ("C:\\" or "\\\\server\\share\\"); 0 when it has none.
size_t RootLength(const std::wstring& path)
{
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\')
        return 3;
    if (path.compare(0, 2, L"\\\\") != 0)
        return 0;
    // For \\srv\share\a the backslashes after the server and the share are at 5 and 11, giving 12.
    // Without a backslash after the share the result is 0.
    const size_t server = path.find(L'\\', 2);
    const size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
    return share == std::wstring::npos ? 0 : share + 1;
}

// Opens every folder between the volume root and the file for reading without delete sharing:
// renaming or deleting a folder needs delete access, which is refused while these stay open.
bool HoldFolders(const std::wstring& path, std::vector<win::UniqueFile>& folders)
{
    const size_t root = RootLength(path);
    if (root == 0)
        return false;
    // Walks from the innermost folder outwards: C:\a\b\x.exe opens C:\a\b, then C:\a, and stops at
    // the backslash at 2, which is below the root length 3. The root itself is not opened.
    for (size_t end = path.rfind(L'\\'); end != std::wstring::npos && end >= root;
         end = path.rfind(L'\\', end - 1)) {
        const std::wstring folder = path.substr(0, end);
        // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
        win::UniqueFile handle(CreateFileW(folder.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!handle)
            return false;
        folders.push_back(std::move(handle));
    }
    return true;
}

}  // namespace

// Values that do not parse are dropped without notice; when none is left, OpenVerifiedFile answers
// NoPin.
std::vector<PublisherPin> ParsePublisherPins(const std::vector<std::wstring>& values)
{
    std::vector<PublisherPin> pins;
    for (const std::wstring& value : values) {
        PublisherPin pin{};
        if (ParsePin(value, pin))
            pins.push_back(pin);
    }
    return pins;
}

const wchar_t* TrustVerdictText(TrustVerdict verdict)
{
    switch (verdict) {
    case TrustVerdict::Trusted:
        return L"signed by the maker";
    case TrustVerdict::CannotOpen:
        return L"cannot be opened for the check";
    case TrustVerdict::NotSigned:
        return L"not signed";
    case TrustVerdict::BadSignature:
        return L"signature or content damaged";
    case TrustVerdict::OtherPublisher:
        return L"signed by another publisher";
    case TrustVerdict::NoPin:
        return L"no publisher certificate is pinned";
    }
    return L"";
}

// The file is released before its folders, so the path stays fixed for as long as the file is
// held.
void HeldFile::reset()
{
    file_.reset();
    folders_.clear();
}

// The caller's held is emptied first and filled only for Trusted. With any other verdict the
// handles stay in the local object and are closed on return. The folders are opened before the
// file, so they can no longer be renamed when its path is resolved.
TrustVerdict OpenVerifiedFile(const std::wstring& path, const std::vector<PublisherPin>& pins, HeldFile& held)
{
    held.reset();
    if (pins.empty())
        return TrustVerdict::NoPin;
    HeldFile checked;
    if (!HoldFolders(path, checked.folders_))
        return TrustVerdict::CannotOpen;
    // Shared for reading only: while the handle is open nobody can change, rename or delete it.
    checked.file_.reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!checked.file_)
        return TrustVerdict::CannotOpen;
    const TrustVerdict verdict = Verify(path, checked.file_.get(), pins);
    if (verdict == TrustVerdict::Trusted)
        held = std::move(checked);
    return verdict;
}

// False also when the attributes cannot be read, as for a missing file.
bool HasExpectedSize(const std::wstring& path, ULONGLONG expected)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    // Joins the two halves into 64 bits: high 1 and low 0 make 4294967296 bytes, so files of 4 GB
    // and more compare correctly.
    const ULONGLONG size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return size == expected;
}
