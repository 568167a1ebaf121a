// View models of the three questionnaire types: what the answer and confirmation pages show,
// the user's choices and the answer page's position between pages, and the answers handed to
// the result writer.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "message_catalog.h"

namespace quest {

enum PageKind { kNoPage = 0, kAnswerPage = 1, kConfirmPage = 2 };

class IDialogViewModel {
public:
    virtual ~IDialogViewModel() = default;
    virtual bool LoadCatalog() = 0;
    virtual void Attach(HWND page, int kind) = 0;
    virtual void Detach() = 0;
    virtual void SetModel(const std::wstring& model) = 0;
    virtual void SetType(const std::wstring& type) = 0;
    virtual bool IsRightToLeft() = 0;
    virtual void SetControlText(int controlId) = 0;
    virtual int Reserved(int, int, int) = 0;
    virtual void GetAnswers(std::vector<int>& answers) = 0;
    virtual std::wstring GetType() const = 0;
    virtual void GetSavedRect(RECT& rect) const = 0;
};

// Icons and picture that every page shows (shared resources of the program).
struct PageResources {
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    HBITMAP picture = nullptr;
};

struct StoredAnswer {
    int index = 0;
    std::wstring text;
};

class EnqDialogVMBase : public IDialogViewModel {
public:
    bool LoadCatalog() override;
    void Attach(HWND page, int kind) override;
    void Detach() override;
    void SetModel(const std::wstring& model) override { model_ = model; }
    void SetType(const std::wstring& type) override { type_ = type; }
    bool IsRightToLeft() override;
    void SetControlText(int controlId) override;
    int Reserved(int, int, int) override { return 0; }
    void GetAnswers(std::vector<int>& answers) override;
    void GetSavedRect(RECT& rect) const override { rect = savedRect_; }

    void SetPageResources(const PageResources& resources) { resources_ = resources; }
    // Tests point the catalogue at a file of their own.
    void SetCatalogPath(const std::wstring& path) { catalog_.SetPath(path); }
    HWND page() const { return page_; }
    int pageKind() const { return kind_; }
    const std::map<int, StoredAnswer>& storedAnswers() const { return answers_; }

protected:
    std::wstring Text(const wchar_t* key) { return catalog_.Lookup(survey::kMessageSection, key); }
    void SetItemText(int controlId, const std::wstring& text);
    // Inserts the texts of the keys at 0, 1, 2 ... and selects the stored choice (else entry 0).
    void FillCombo(int comboId, const std::vector<std::wstring>& keys);
    void ShowStoredText(int valueId, int comboId);
    void StoreChoices(const int* comboIds, size_t count);
    void CollectAnswers(const int* comboIds, size_t count, std::vector<int>& answers) const;
    void RestorePageLook();
    const std::wstring& type() const { return type_; }

private:
    HWND page_ = nullptr;
    int kind_ = kNoPage;
    HICON previousBigIcon_ = nullptr;
    HICON previousSmallIcon_ = nullptr;
    HBITMAP previousPicture_ = nullptr;
    bool pictureReplaced_ = false;
    std::wstring model_;
    std::wstring type_;
    std::wstring textBuffer_;
    std::map<int, StoredAnswer> answers_;
    survey::MessageCatalog catalog_;
    RECT savedRect_{};
    PageResources resources_;
};

class EnqDlgVM_GA : public EnqDialogVMBase {
public:
    void SetControlText(int controlId) override;
    std::wstring GetType() const override { return L"ENQ_TYPE1"; }
};

class EnqDlgVM_Home : public EnqDialogVMBase {
public:
    void SetControlText(int controlId) override;
    std::wstring GetType() const override { return L"ENQ_TYPE2"; }
};

class EnqDlgVM_Type3 : public EnqDialogVMBase {
public:
    void Detach() override;
    void SetControlText(int controlId) override;
    void GetAnswers(std::vector<int>& answers) override;
    std::wstring GetType() const override { return L"ENQ_TYPE3"; }
};

// "ENQ_TYPE1", "ENQ_TYPE2" or "ENQ_TYPE3" with a loaded catalogue; otherwise none.
std::unique_ptr<EnqDialogVMBase> CreateViewModel(const std::wstring& type);
// The same with the catalogue at a given path (must exist and not be a folder).
std::unique_ptr<EnqDialogVMBase> CreateViewModelForCatalog(const std::wstring& type, const std::wstring& catalogPath);

// The combo-box ids whose answers go into the result, in question order.
extern const int kAnswerIds[5];
extern const int kType3AnswerIds[6];

// Key lists of the combo boxes ("PSVM254" first, the no-choice entry).
std::vector<std::wstring> ComboKeys(const std::wstring& type, int comboId);

}  // namespace quest
