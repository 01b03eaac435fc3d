/*
 * A component that opens a language document, from its Lines text or from its file, and applies it
 * to component trees through a TLangReader. Open, Close and the setters share the document and the
 * reader: Open and Release set or clear both together. Changing the file or the lines closes an
 * open controller. While a form description is loading, activation is only recorded, and Loaded
 * performs it. TZrLangController derives the file name from a language folder found through the
 * installation profile, and LangText reads single messages from such files.
 */
#include "lang/LanguageController.h"

#include "config/OrvaneINI.h"
#include "lang/LangDocument.h"
#include "lang/LangSupport.h"

#include <filesystem>

namespace zrv {

namespace {

    bool IsFile(const std::string& path)
    {
        std::error_code ec;
        // The error_code overload never throws, so a missing path and a failed check both give
        // false.
        return !path.empty() && std::filesystem::is_regular_file(path, ec);
    }

} // namespace

const TClassInfo& TLanguageController::StaticClassInfo()
{
    // Registers the published Active and ExcludeControls properties and the six events, under
    // TComponent, once through a static local.
    static const TClassInfo& info = TClassInfo::Define<TLanguageController>("TLanguageController",
        TComponent::StaticClassInfo(), [](TClassBuilder<TLanguageController>& c) {
            c.Bool("Active", &TLanguageController::Active, &TLanguageController::SetActive);
            c.Object<TStrings>("ExcludeControls", &TLanguageController::ExcludeControls,
                &TLanguageController::SetExcludeControls);
            c.Event("BeforeOpen", &TLanguageController::BeforeOpen);
            c.Event("AfterOpen", &TLanguageController::AfterOpen);
            c.Event("BeforeClose", &TLanguageController::BeforeClose);
            c.Event("AfterClose", &TLanguageController::AfterClose);
            c.Event("BeforeLoadComponent", &TLanguageController::BeforeLoadComponent);
            c.Event("AfterLoadComponent", &TLanguageController::AfterLoadComponent);
        });
    return info;
}

TLanguageController::TLanguageController(TComponent* owner)
    : TComponent(owner)
    , excludeControls_(std::make_unique<TStringList>())
    , lines_(std::make_unique<TStringList>())
{
}

TLanguageController::~TLanguageController() = default;

void TLanguageController::SetFileName(const std::string& name)
{
    // Setting the same name again keeps an open document open.
    if (name == fileName_)
        return;
    fileName_ = name;
    // Lines are cleared because Open prefers them to the file; leaving them would keep the new
    // file unread.
    lines_->Clear();
    Deactivate();
}

void TLanguageController::SetExcludeControls(TStrings* list)
{
    // The list is copied in, and copying from itself is skipped. The reader is given the current
    // list in every case, so changes reach an open reader.
    if (list && list != excludeControls_.get())
        excludeControls_->Assign(*list);
    if (reader_)
        reader_->SetExcludeControls(*excludeControls_);
}

void TLanguageController::SetLines(TStrings* lines)
{
    if (!lines || lines == lines_.get())
        return;
    lines_->Assign(*lines);
    // While loading, the lines are only stored, so a description that sets both Lines and Active
    // keeps its activation.
    if (!Loading()) {
        // Non-empty lines take over from the file name. Empty lines leave the file name for the
        // next Open.
        if (!lines_->Empty())
            fileName_.clear();
        Deactivate();
    }
}

bool TLanguageController::Active() const
{
    // Open refuses a document without a root element, so Active means that a document with a root
    // is held.
    return document_ && document_->DocumentElement() != nullptr;
}

void TLanguageController::SetActive(bool active)
{
    // An activation asked for during loading is kept, and Loaded opens the document afterwards.
    if (Loading()) {
        activeWhenLoaded_ = active;
        return;
    }
    if (active == Active())
        return;
    if (active)
        Open();
    else
        Close();
}

void TLanguageController::Deactivate()
{
    // While loading, a change of file does not undo an activation the description asked for.
    if (!Loading() && Active())
        Close();
}

void TLanguageController::Release()
{
    // The reader goes first because it refers to the document and must not outlive it.
    reader_.reset();
    document_.reset();
}

void TLanguageController::Open()
{
    BeforeOpen(this);
    // The previous document is released before the new one loads. A failed Open therefore leaves
    // the controller closed, and AfterOpen is not raised.
    Release();
    std::string error;
    std::unique_ptr<TLangDocument> doc;
    // Lines, when present, win over the file name.
    if (!lines_->Empty()) {
        doc = TLangDocument::LoadText(lines_->Text(), error);
    } else {
        if (fileName_.empty() || !IsFile(fileName_))
            throw LanguageControllerError("Cannot Find File " + fileName_ + "!");
        doc = TLangDocument::LoadFile(fileName_, error);
    }
    if (!doc)
        throw LanguageControllerError(error);
    if (!doc->DocumentElement())
        throw LanguageControllerError("the document has no root element");
    document_ = std::move(doc);
    // The new reader gets the exclusion list and both load hooks, with this controller as the
    // sender.
    reader_ = std::make_unique<TLangReader>(*document_, this);
    reader_->SetExcludeControls(*excludeControls_);
    reader_->BeforeLoadComponent = BeforeLoadComponent;
    reader_->AfterLoadComponent = AfterLoadComponent;
    AfterOpen(this);
}

void TLanguageController::Close()
{
    BeforeClose(this);
    Release();
    AfterClose(this);
}

TLangReader* TLanguageController::Reader() const
{
    // Raises instead of returning nullptr, so ApplyTo on a closed controller raises too.
    if (!Active() || !reader_)
        throw LanguageControllerError("No active LanguageController!");
    return reader_.get();
}

void TLanguageController::ApplyTo(TComponent* target) { Reader()->LoadComponent(target); }

void TLanguageController::Loaded()
{
    TComponent::Loaded();
    if (activeWhenLoaded_) {
        // The flag is cleared before SetActive, so an Open that raises is not tried again on a
        // later Loaded.
        activeWhenLoaded_ = false;
        SetActive(true);
    }
}

const TClassInfo& TZrLangController::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TZrLangController>("TZrLangController",
        TLanguageController::StaticClassInfo(), [](TClassBuilder<TZrLangController>& c) {
            c.Text("LangPackageName", &TZrLangController::LangPackageName,
                &TZrLangController::SetLangPackageName);
            c.Enum("DesignType", DesignTypeEnum(), &TZrLangController::DesignType,
                &TZrLangController::SetDesignType);
        });
    return info;
}

TZrLangController::TZrLangController(TComponent* owner)
    : TLanguageController(owner)
{
}

void TZrLangController::SetDesignType(TDesignType v)
{
    if (v == designType_)
        return;
    designType_ = v;
    // Dropping the cached folder makes the next LanguageFolder look it up for the new design type.
    // The current file name is not recomputed.
    folder_.reset();
}

void TZrLangController::SetLangPackageName(const std::string& name)
{
    if (name == packageName_)
        return;
    packageName_ = name;
    const std::string folder = LanguageFolder();
    // Example: folder "/app/MultiLanguage/CHS/" and name "Main" give
    // "/app/MultiLanguage/CHS/Main.Lng". A missing folder or an empty name clears the file name,
    // which closes an open document.
    SetFileName(folder.empty() || name.empty() ? std::string() : folder + name + ".Lng");
}

std::string TZrLangController::LanguageFolder() const
{
    // A folder found is kept; without one the installation is asked again next time.
    if (!folder_ || folder_->empty())
        folder_ = LanguageFolderOf(designType_);
    return *folder_;
}

// Checks the file name as it stands now, whatever it was derived from.
bool TZrLangController::PackageExists() const { return IsFile(FileName()); }

std::string LanguageCodeOf(const std::string& codePage)
{
    if (codePage == "936")
        return "CHS";
    if (codePage == "950")
        return "CHT";
    if (codePage == "437")
        return "ENG";
    return {};
}

std::string LanguageFolderOf(TDesignType designType)
{
    std::string root, codePage;
    // Server designs read the server profile and client designs the client profile; each gives a
    // root path and an interface code page.
    if (designType == TDesignType::dtServer) {
        TOrvaneIniS profile;
        root = profile.ServerPath;
        codePage = profile.UICodePage;
    } else {
        TOrvaneIniC profile;
        root = profile.ClientPath;
        codePage = profile.UICodePage;
    }
    const std::string code = LanguageCodeOf(codePage);
    if (root.empty() || code.empty())
        return {};
    // The root is joined without a separator, so it must end in one: root "/app/" with code page
    // "950" gives "/app/MultiLanguage/CHT/". Only a directory that exists is returned.
    const std::string folder = root + "MultiLanguage/" + code + "/";
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) ? folder : std::string();
}

std::string LangText(TDesignType designType, const std::string& packageName, const std::string& key,
    const std::string& defaultText)
{
    try {
        const std::string folder = LanguageFolderOf(designType);
        if (folder.empty() || packageName.empty() || key.empty())
            return defaultText;
        // The file is found and parsed again on every call; nothing is cached.
        const std::string file = folder + packageName + ".Lng";
        if (!IsFile(file))
            return defaultText;
        std::string error;
        auto doc = TLangDocument::LoadFile(file, error);
        if (!doc)
            return defaultText;
        // The key is a tag name: the text comes from the first element of that tag that carries a
        // Msg attribute.
        if (xmlAttrPtr msg = doc->FindAttribute(key, "Msg"))
            return AttributeText(msg);
    } catch (const std::exception&) {
        // A file that cannot be read gives the default, like a missing one.
    }
    return defaultText;
}

} // namespace zrv
