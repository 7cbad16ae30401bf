/*
 * Keeps a set of typed values in memory and writes them to disk as one document. The constructor
 * reads the file through Impl::Open, which also decides whether the file may later be replaced.
 * Values are saved between BeginValue and EndValue and read between FindValue and EndRead; both
 * pairs share one context, so one value is handled at a time. Changes stay in memory until Sync,
 * which builds the text, encodes it and swaps it in through a temporary file. The flags set by
 * Open are what stop Sync from writing over a file that was unreadable or is damaged.
 */
#include "engine/store/KeyValueFile.h"

#include <nlohmann/json.hpp>

#include <map>

#include "engine/base/AtomicFile.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/data/DataReader.h"
#include "engine/store/StoreContext.h"
#include "engine/store/StoreFileSystem.h"
#include "engine/store/StoreFormat.h"
#include "engine/store/StoreText.h"

namespace nh {

using Json = nlohmann::json;

namespace {

// Each key holds {"t": type name, "v": value}; the document is one object of keys. `badKey` gets the
// first key that is not so.
bool IsWellFormed(const Json& document, std::string& badKey) {
    // `badKey` stays empty here, which lets Open tell a wrong document from a wrong key.
    if (!document.is_object()) return false;
    for (const auto& [key, entry] : document.items()) {
        auto type = entry.is_object() ? entry.find("t") : entry.end();
        // Exactly two members are required: {"t":"int","v":1} passes, and the same with a third
        // member is refused. The object test comes first, so `type` is not followed for an entry
        // that is no object.
        if (!entry.is_object() || entry.size() != 2 || type == entry.end() || !type->is_string() ||
            !entry.contains("v")) {
            badKey = key;
            return false;
        }
    }
    return true;
}

// A password set on a file that is not encrypted is ignored.
std::string PasswordFor(const FileSettings& settings) {
    return settings.encryption == StoreEncryption::Aes256Gcm ? settings.password : std::string();
}

} // namespace

// One key. A value saved in this session is held as its JSON text, ready to be written; a value read
// from disk as its parsed tree. Each is made from the other when first needed and kept.
struct StoreEntry {
    // Compared with the type name the caller asks for; FindValue refuses a value whose type
    // differs.
    std::string type;
    // Empty means not made yet: BuildDocument then fills it from the tree.
    std::string text;
    // Null until read or parsed. It is mutable because FindValue is const and fills it on demand.
    mutable std::unique_ptr<Json> tree;
};

struct KeyValueFile::Impl {
    FileSettings settings;
    // In name order, as the file lists them.
    std::map<std::string, StoreEntry, std::less<>> entries;
    StoreOpenResult openResult = StoreOpenResult::Missing;
    std::string backupPath;
    // Sync refuses to write, and Open leaves a damaged file where it is.
    bool readOnly = false;
    // Inspect: the caller reports what is wrong, so opening logs nothing.
    bool quiet = false;
    // The damaged file could not be moved aside when it was opened: Sync tries again and will not
    // write over it until it has.
    bool damagedFileInPlace = false;
    // The file on disk could not be read: nothing this object holds may replace it.
    bool refuseWrites = false;
    // What was wrong with the file when it was opened (Damaged, Unreadable); empty otherwise.
    std::string problem;
    // Offered to Decode when an encrypted file is opened; Sync derives a fresh one only while this
    // is not ready, so later syncs can go without another derivation.
    store_format::FileKey key;
    // The document and the file bytes of the last sync, kept for their room.
    store_text::TextBuffer document;
    std::string encoded;
    // Scratch state for the value being read or written. It is mutable because reading a value
    // through a const file uses it too.
    mutable StoreContext context;

    const std::string& name() const { return settings.name; }

    void Open();
    bool MoveDamagedAside();
    bool ValidName(std::string_view action) const {
        if (FileSettings::IsValidName(settings.name)) return true;
        Log::Error("Key-value file name '", settings.name, "' is not a plain file name; cannot ", action, " it");
        return false;
    }
    bool Encrypted() const { return settings.encryption == StoreEncryption::Aes256Gcm; }
    void BuildDocument();
};

// Sets openResult and, unless the file is missing or opened well, `problem` or refuseWrites as
// well. Entries are filled only after the whole document has passed its checks, so a damaged file
// yields no keys at all.
void KeyValueFile::Impl::Open() {
    context.fileName = settings.name;
    if (!ValidName("read")) {
        openResult = StoreOpenResult::Unreadable;
        refuseWrites = true;
        return;
    }
    StoreFileSystem& files = settings.files();
    const std::string path = settings.FullPath();
    // A missing file is the normal first run, so nothing is logged and writing stays allowed.
    if (!files.Exists(path)) {
        openResult = StoreOpenResult::Missing;
        return;
    }
    std::string bytes, error;
    if (!files.ReadAll(path, bytes, error)) {
        // Perhaps only for now (permissions, a device error): the progress in it may be whole, so it
        // stays where it is and nothing is written over it unread.
        problem = Str("cannot be read (", error, ")");
        if (!quiet)
            Log::Error("Key-value file '", settings.name, "' at ", path, " cannot be read (", error,
                       "); it is left as it is, the game starts without it",
                       readOnly ? "" : " and will not save to it until it can be read");
        openResult = StoreOpenResult::Unreadable;
        refuseWrites = true;
        return;
    }
    std::string text;
    auto status = store_format::Decode(bytes, PasswordFor(settings), text, Encrypted() ? &key : nullptr);
    problem = std::string(store_format::StatusText(status));
    if (status == store_format::DecodeStatus::Ok) {
        // Past the depth limit a value could not be written back (nor walked safely): the file is
        // damaged as a whole and kept aside, never taken in part.
        Json document;
        DataError parseProblem;
        const bool parsed = ParseDataJson(text, settings.name, document, parseProblem);
        std::string badKey;
        if (parsed && IsWellFormed(document, badKey)) {
            problem.clear();
            // get_ref gives access to the parsed document itself, so the types and values are
            // moved out of it and large values are not copied.
            for (auto& [name, entry] : document.get_ref<Json::object_t&>()) {
                StoreEntry& stored = entries[name];
                stored.type = std::move(entry["t"].get_ref<std::string&>());
                stored.tree = std::make_unique<Json>(std::move(entry["v"]));
            }
            openResult = StoreOpenResult::Opened;
            return;
        }
        // Picks the most exact description at hand: the key that is nested too deeply, then a
        // document that is no set of keys, then the first key of the wrong shape.
        problem = !parsed && parseProblem.message == DataDepthMessage()
                      ? Str("corrupt (key \"", parseProblem.key, "\" ", parseProblem.message, ")")
                  : badKey.empty() ? std::string("corrupt (its document is not a set of typed keys)")
                                   : Str("corrupt (key \"", badKey, "\" is not a typed value)");
    }
    // Drops whatever key decoding left behind, so that a file written later gets one of its own.
    key.Forget();
    openResult = StoreOpenResult::Damaged;
    if (readOnly) {
        if (!quiet) Log::Error("Key-value file '", settings.name, "' at ", path, ": ", problem, "; reading defaults");
        return;
    }
    // Set before either way out below. MoveDamagedAside clears it on success; until then Sync has
    // to try the move before it writes.
    damagedFileInPlace = true;
    if (settings.keepDamagedUntilSync) {
        Log::Error("Key-value file '", settings.name, "' at ", path, ": ", problem,
                   "; it is left as it is until a sync writes over it (kept then as a backup)");
        return;
    }
    if (MoveDamagedAside())
        Log::Error("Key-value file '", settings.name, "' at ", path, ": ", problem, "; it was kept as ", backupPath,
                   " and the file starts empty");
    else
        Log::Error("Key-value file '", settings.name, "' at ", path, ": ", problem,
                   "; it could not be moved aside and will not be overwritten; the file starts empty");
}

// Renames the damaged file to the first free backup name. If Save.bak and Save.bak2 exist, it
// becomes Save.bak3; once .bak9999 is taken too, it gives up and the file stays in place.
bool KeyValueFile::Impl::MoveDamagedAside() {
    StoreFileSystem& files = settings.files();
    const std::string path = settings.FullPath();
    // The file has gone since it was opened, so there is nothing to keep and backupPath is left as
    // it was.
    if (!files.Exists(path)) {
        damagedFileInPlace = false;
        return true;
    }
    std::string candidate = path + ".bak";
    for (int n = 2; files.Exists(candidate); ++n) {
        if (n > 9999) return false;
        candidate = path + ".bak" + std::to_string(n);
    }
    std::string error;
    if (!files.Rename(path, candidate, error)) {
        Log::Error("Key-value file '", settings.name, "': cannot move the damaged file aside (", error, ")");
        return false;
    }
    // The rename is already done, so the outcome of this flush does not change the result.
    files.FlushFolder(settings.ResolvedFolder(), error);
    backupPath = candidate;
    damagedFileInPlace = false;
    return true;
}

KeyValueFile::KeyValueFile(FileSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    impl_->Open();
}

// The flags must be set before Open, which reads them to decide what to log and whether to move a
// damaged file.
KeyValueFile::KeyValueFile(FileSettings settings, ReadOnly how) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    impl_->readOnly = true;
    impl_->quiet = how.quiet;
    impl_->Open();
}

// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it. A move
// passes on the same Impl, so the context address held by readers and writers does not change.
KeyValueFile::~KeyValueFile() = default;
KeyValueFile::KeyValueFile(KeyValueFile&&) noexcept = default;
KeyValueFile& KeyValueFile::operator=(KeyValueFile&&) noexcept = default;

const FileSettings& KeyValueFile::settings() const { return impl_->settings; }
StoreOpenResult KeyValueFile::openResult() const { return impl_->openResult; }
const std::string& KeyValueFile::backupPath() const { return impl_->backupPath; }
const std::string& KeyValueFile::problem() const { return impl_->problem; }

// Opens a temporary read-only, quiet copy, so a damaged file is reported but neither moved nor
// logged.
StoreOpenResult KeyValueFile::Inspect(const FileSettings& settings, std::string* problem) {
    KeyValueFile file(settings, ReadOnly{true});
    if (problem) *problem = file.problem();
    return file.openResult();
}

// The writer fills the shared context, not the entry. EndValue must follow with the same key to
// store the result.
StoreWriter KeyValueFile::BeginValue(std::string_view key) {
    impl_->context.BeginWrite(key);
    return StoreWriter(&impl_->context);
}

// Stores what the writer produced. After a failure it returns before touching the entries, so an
// old value survives and a new key is not created.
bool KeyValueFile::EndValue(std::string_view key, std::string typeName) {
    StoreContext& context = impl_->context;
    context.Reset({});
    if (context.failed) {
        Log::Error("Key-value file '", name(), "', key '", key, "': not saved: ", context.failure,
                   "; the key keeps what it held");
        return false;
    }
    // The map compares string views directly; a string is built only for a key that is new.
    auto found = impl_->entries.find(key);
    if (found == impl_->entries.end()) found = impl_->entries.emplace(std::string(key), StoreEntry{}).first;
    StoreEntry& entry = found->second;
    entry.type = std::move(typeName);
    // Copied rather than moved: the scratch text keeps its room for the next save.
    entry.text.assign(context.text.view());
    // The tree still holds the previous value, and FindValue would return it if it were kept.
    entry.tree.reset();
    return true;
}

// The reader points into the entry's tree, so it must not be used after that key is saved again,
// deleted or cleared. A missing key or a different type gives nullopt, and the caller uses its
// default. When a reader is returned, EndRead should follow.
std::optional<StoreReader> KeyValueFile::FindValue(std::string_view key, const std::string& typeName) const {
    auto found = impl_->entries.find(key);
    if (found == impl_->entries.end()) {
        Log::Info("Key-value file '", name(), "': no key '", key, "'; using the default");
        return std::nullopt;
    }
    const StoreEntry& entry = found->second;
    if (entry.type != typeName) {
        Log::Warning("Key-value file '", name(), "': key '", key, "' holds type ", entry.type, ", not ", typeName,
                     "; using the default");
        return std::nullopt;
    }
    // A value saved in this session has only text. It is parsed at the first read, and the tree
    // then serves later reads.
    if (!entry.tree) {
        Json tree;
        DataError ignored;
        if (!ParseDataJson(entry.text, name(), tree, ignored)) {
            Log::Error("Key-value file '", name(), "': key '", key, "' holds text that does not read back");
            return std::nullopt;
        }
        entry.tree = std::make_unique<Json>(std::move(tree));
    }
    impl_->context.Reset(key);
    return StoreReader(entry.tree.get(), &impl_->context);
}

// Closes a read begun by FindValue. The entry is kept even when `ok` is false, so a value that did
// not fit is still written back by the next Sync.
void KeyValueFile::EndRead(std::string_view key, const std::string& typeName, bool ok) const {
    if (!ok)
        Log::Warning("Key-value file '", name(), "': key '", key, "' is not a valid ", typeName, "; using the default");
    impl_->context.Reset({});
}

bool KeyValueFile::KeyExists(std::string_view key) const { return impl_->entries.contains(key); }

std::string KeyValueFile::TypeOf(std::string_view key) const {
    auto found = impl_->entries.find(key);
    return found == impl_->entries.end() ? std::string() : found->second.type;
}

// Changes memory only; the file keeps the key until the next Sync.
bool KeyValueFile::DeleteKey(std::string_view key) {
    auto found = impl_->entries.find(key);
    if (found == impl_->entries.end()) return false;
    impl_->entries.erase(found);
    return true;
}

// With no entries left, the next Sync deletes the file. The flags that guard an unreadable or
// damaged file are not reset.
void KeyValueFile::Clear() { impl_->entries.clear(); }

std::vector<std::string> KeyValueFile::GetKeys() const {
    std::vector<std::string> keys;
    keys.reserve(impl_->entries.size());
    for (const auto& [key, entry] : impl_->entries) keys.push_back(key);
    return keys;
}

size_t KeyValueFile::KeyCount() const { return impl_->entries.size(); }

// The document is {"key":{"t":type,"v":value},...}, keys in name order, exactly as a JSON library
// would write it; the values are already text.
void KeyValueFile::Impl::BuildDocument() {
    // Two for the outer braces. Each entry has 17 characters of fixed punctuation, comma included,
    // so 20 leaves a little over: key "hp" of type "int" with value 100 counts 2 + 3 + 3 + 20 =
    // 28.
    size_t size = 2;
    for (auto& [name, entry] : entries) {
        // Values read from disk and not saved since are turned into text here, once. The replace
        // handler substitutes invalid UTF-8, where the default would throw and abandon the sync.
        if (entry.text.empty())
            entry.text = entry.tree ? entry.tree->dump(-1, ' ', false, Json::error_handler_t::replace) : "null";
        size += name.size() + entry.type.size() + entry.text.size() + 20;
    }
    document.clear();
    document.Reserve(size);
    document.Push('{');
    bool first = true;
    for (const auto& [name, entry] : entries) {
        if (!first) document.Push(',');
        first = false;
        store_text::AppendString(document, name);
        document.Append(":{\"t\":");
        store_text::AppendString(document, entry.type);
        document.Append(",\"v\":");
        document.Append(entry.text);
        document.Push('}');
    }
    document.Push('}');
}

// Checks everything that could forbid writing before it touches the file, then writes a temporary
// file and renames it over the old one. False means that the new state is not known to be on disk;
// the entries stay in memory, so the call can be repeated.
bool KeyValueFile::Sync() {
    Impl& self = *impl_;
    const FileSettings& settings = self.settings;
    if (self.readOnly || !self.ValidName("write")) return false;
    if (self.refuseWrites) {
        Log::Error("Key-value file '", settings.name, "' not written: the file on disk could not be read when it ",
                   "was opened, and it is kept as it is");
        return false;
    }
    // For keepDamagedUntilSync this is the first attempt to move the file; otherwise it repeats
    // the one that failed in Open.
    if (self.damagedFileInPlace && !self.MoveDamagedAside()) {
        Log::Error("Key-value file '", settings.name, "' not written: the damaged file on disk is kept as it is");
        return false;
    }
    StoreFileSystem& files = settings.files();
    const std::string folder = settings.ResolvedFolder();
    const std::string path = settings.FullPath();
    std::string error;

    // No keys means no file. This comes before the password check, so emptying an encrypted file
    // needs no password.
    if (self.entries.empty()) {
        if (!files.Exists(path)) return true;
        if (!files.Remove(path, error) || !files.FlushFolder(folder, error)) {
            Log::Error("Key-value file '", settings.name, "': cannot delete ", path, " (", error, ")");
            return false;
        }
        return true;
    }
    if (self.Encrypted() && settings.password.empty()) {
        Log::Error("Key-value file '", settings.name, "' is to be encrypted but has no password; not written");
        return false;
    }
    if (self.Encrypted() && !self.key.ready() &&
        !self.key.DeriveFresh(settings.password, store_format::DefaultIterations)) {
        Log::Error("Key-value file '", settings.name, "' not written: no key could be made for it");
        return false;
    }

    self.BuildDocument();
    std::string& bytes = self.encoded;
    if (!store_format::Encode(self.document.view(), self.Encrypted() ? &self.key : nullptr, bytes, error)) {
        Log::Error("Key-value file '", settings.name, "' not written: ", error);
        return false;
    }
    // A file too large to be read again would lock its progress away: the one on disk stays.
    if (bytes.size() > MaxStoreFileBytes) {
        Log::Error("Key-value file '", settings.name, "' not written: it would be ", bytes.size(),
                   " bytes, more than the ", MaxStoreFileBytes, " a file may hold; ", path, " is unchanged");
        return false;
    }
    // A name of its own for every write: two writers (a second game on the same folder) never share
    // a temporary file, and nothing planted beforehand can be at it.
    const std::string temporary = TemporaryNameFor(path);
    // Takes the error of the clean-up, so that `error` still holds the one worth logging.
    std::string ignored;
    auto fail = [&](std::string_view step, bool removeTemporary) {
        if (removeTemporary) files.Remove(temporary, ignored);
        Log::Error("Key-value file '", settings.name, "' not written (", step, ": ", error, "); ", path,
                   " is unchanged");
        return false;
    };
    if (!files.CreateFolders(folder, error)) return fail("folder", false);
    // The contents are flushed before the rename. Otherwise a power cut could leave the real name
    // pointing at a file whose data never reached the disk.
    if (!files.CreateAndFlush(temporary, bytes, error)) return fail("temporary file", true);
    if (!files.Rename(temporary, path, error)) return fail("replace", true);
    // The new file is already in place here, so `fail`, which reports the old one as unchanged,
    // does not fit.
    if (!files.FlushFolder(folder, error)) {
        Log::Error("Key-value file '", settings.name, "' was replaced but its folder could not be flushed (", error,
                   ")");
        return false;
    }
    return true;
}

// Looks in the default data folder on the real disk; pass settings for a file kept elsewhere.
bool KeyValueFile::FileExists(std::string_view name) {
    FileSettings settings;
    settings.name = std::string(name);
    return FileExists(settings);
}

// A name that is not valid counts as a file that does not exist, with no error logged.
bool KeyValueFile::FileExists(const FileSettings& settings) {
    return FileSettings::IsValidName(settings.name) && settings.files().Exists(settings.FullPath());
}

bool KeyValueFile::DeleteFile(std::string_view name) {
    FileSettings settings;
    settings.name = std::string(name);
    return DeleteFile(settings);
}

// Acts on the disk only. A KeyValueFile already open on the same path keeps its entries, and its
// next Sync can create the file again.
bool KeyValueFile::DeleteFile(const FileSettings& settings) {
    if (!FileSettings::IsValidName(settings.name)) {
        Log::Error("Key-value file name '", settings.name, "' is not a plain file name; cannot delete it");
        return false;
    }
    std::string error;
    StoreFileSystem& files = settings.files();
    if (!files.Remove(settings.FullPath(), error) || !files.FlushFolder(settings.ResolvedFolder(), error)) {
        Log::Error("Key-value file '", settings.name, "': cannot delete it (", error, ")");
        return false;
    }
    return true;
}

} // namespace nh
