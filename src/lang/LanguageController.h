#pragma once
// TLanguageController and TZrLangController: the component every window owns for its language
// texts. A controller is pointed at a language file (or given the file's text in Lines),
// activated, and asked to apply the file's texts to a window and the components it owns;
// LangText looks single message texts up by key.
//
// Language files live in the installation: <client folder>/MultiLanguage/<code>/<package>.Lng,
// where the code follows the interface code page (936 CHS, 950 CHT, 437 ENG) and the package
// is named after a form class. An installation without such a folder has no language files: a
// file is never looked for anywhere else (not in the working folder).

#include "lang/CodeConverter.h"
#include "lang/LangReader.h"
#include "platform/components/Component.h"
#include "platform/components/Strings.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zrv {

class TLangDocument;

class LanguageControllerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TLanguageController : public TComponent {
public:
    explicit TLanguageController(TComponent* owner);
    ~TLanguageController() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    const std::string& FileName() const { return fileName_; }
    // A different file name clears Lines and deactivates.
    void SetFileName(const std::string& name);
    TStrings* ExcludeControls() const { return excludeControls_.get(); }
    // Copies the names (and hands them to the active reader).
    void SetExcludeControls(TStrings* list);
    // XML text loaded instead of the file when not empty.
    TStrings* Lines() const { return lines_.get(); }
    // Copies the text; outside loading a text clears FileName, and any change deactivates.
    void SetLines(TStrings* lines);

    // A document is loaded and has a document element.
    bool Active() const;
    // Activating loads Lines or the file and raises LanguageControllerError when that fails
    // (the controller then stays inactive). While the component is being read from a form
    // description only the wish is kept; it is carried out in Loaded.
    virtual void SetActive(bool active);
    // The reader of the active file; LanguageControllerError "No active LanguageController!"
    // when inactive.
    TLangReader* Reader() const;
    // Applies the active file's texts to `target` and the components it owns (Reader()).
    virtual void ApplyTo(TComponent* target);

    void Loaded() override;

    TNotifyEvent BeforeOpen;
    TNotifyEvent AfterOpen;
    TNotifyEvent BeforeClose;
    TNotifyEvent AfterClose;
    TLoadComponentEvent BeforeLoadComponent;
    TLoadComponentEvent AfterLoadComponent;

protected:
    virtual void Open();
    virtual void Close();

private:
    void Release();
    void Deactivate();

    std::string fileName_;
    std::unique_ptr<TLangDocument> document_;
    std::unique_ptr<TStringList> excludeControls_;
    std::unique_ptr<TLangReader> reader_;
    std::unique_ptr<TStringList> lines_;
    bool activeWhenLoaded_ = false;
};

class TZrLangController : public TLanguageController {
public:
    explicit TZrLangController(TComponent* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TDesignType DesignType() const { return designType_; }
    void SetDesignType(TDesignType v);
    const std::string& LangPackageName() const { return packageName_; }
    // A different name points FileName at LanguageFolder() + name + ".Lng" (which deactivates);
    // with no language folder FileName becomes empty.
    void SetLangPackageName(const std::string& name);
    // The language folder of the installation (client or server side by DesignType), ending
    // in "/"; empty when the profile gives no folder, the code page has no language or the
    // folder does not exist. A folder found is kept for the design type.
    virtual std::string LanguageFolder() const;
    // Whether the package file that FileName names exists.
    bool PackageExists() const;

private:
    TDesignType designType_ = TDesignType::dtClient;
    std::string packageName_;
    mutable std::optional<std::string> folder_;
};

// The language code of an interface code page: "936" CHS, "950" CHT, "437" ENG; empty for any
// other.
std::string LanguageCodeOf(const std::string& codePage);
// The language folder of the client or server installation (see TZrLangController).
std::string LanguageFolderOf(TDesignType designType);

// A message text by key from the package of a class: the "Msg" attribute of the first element
// whose tag is `key` and that has one; `defaultText` when there is no such file, element or
// attribute, or the file cannot be read. Never raises.
std::string LangText(TDesignType designType, const std::string& packageName, const std::string& key,
    const std::string& defaultText);

} // namespace zrv
