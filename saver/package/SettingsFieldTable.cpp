/*
 * Builds the one table of settings values in file order. Each row ties together a value's type,
 * the first version that stores it, an accessor into TPackageFields and its JSON placement. The
 * accessors are function-template instances that take member pointers as template arguments, so
 * every row holds a plain function pointer, and that pointer's return type picks the matching
 * alternative of SettingsField::access. Callers reach the table only through SettingsFields() and
 * walk it front to back, so the row order is the byte order of the file; the order in which
 * TPackageFields declares its members plays no part.
 */
#include "saver/package/SettingsFieldTable.h"

namespace {

using F = TPackageFields;
using Type = SettingsValueType;
using Place = SettingsJsonPlace;

// Accessors made from member pointers: a value of the package, of one of its groups, or an
// element of an array in a group.
template <auto Member>
auto& Plain(F& f)
{
    // Returns a reference to the member itself, so callers can both read and assign through it.
    // The deduced reference type decides which SettingsAccess alternative the function's address
    // converts to: &Plain<&F::Title> yields QByteArray& and fills the SettingsAccess<QByteArray>
    // slot, while &Plain<&F::TransitionCount> fills the int32 one.
    return f.*Member;
}
// Two steps through member pointers: first to the group inside the package (Reserved or
// CaptionFont), then to the member inside that group.
template <auto Group, auto Member>
auto& In(F& f)
{
    return (f.*Group).*Member;
}
// Indexes an array member of a group with an index fixed at compile time and not checked here, so
// each row must use an index below the array's length: 0 to 3 for AfterLogoPicture, 0 to 4 for
// AfterShowLogo.
template <auto Group, auto Array, std::size_t Index>
auto& At(F& f)
{
    return ((f.*Group).*Array)[Index];
}

// Every stored version word is at least 0, so rows with this sinceVersion are read from every
// file.
constexpr std::uint32_t kAlways = 0;
// Short names for the two groups that In and At step into, used as template arguments in the rows
// below.
constexpr auto R = &F::Reserved;
constexpr auto Font = &F::CaptionFont;
using Res = TReservedFields;

// The row order is the file order for both ParseSettings and SerializeSettings, so moving,
// inserting or deleting a row changes the byte layout of every file read and written. It differs
// from TPackageFields' declaration order: LogoPictureSize comes before LogoPictureOffset, and
// PreviewFile before UsePreview. Reserved rows carry an empty jsonKey because their JSON place is
// their position in the Reserved list. Only the last two rows depend on the version: a 0x10001
// file holds Reserved.BeforeThemeName but not ThemeName, which then keeps its earlier value.
const SettingsField kFields[] = {
    {"Title", Type::String, kAlways, &Plain<&F::Title>, Place::TopLevel, "Title"},
    {"AuthorName", Type::String, kAlways, &Plain<&F::AuthorName>, Place::TopLevel, "AuthorName"},
    {"Copyright", Type::String, kAlways, &Plain<&F::Copyright>, Place::TopLevel, "Copyright"},
    {"WebSite", Type::String, kAlways, &Plain<&F::WebSite>, Place::TopLevel, "WebSite"},
    {"EMail", Type::String, kAlways, &Plain<&F::EMail>, Place::TopLevel, "EMail"},
    {"DisableMouse", Type::Bool, kAlways, &Plain<&F::DisableMouse>, Place::TopLevel, "DisableMouse"},
    {"DisableKeyPress", Type::Bool, kAlways, &Plain<&F::DisableKeyPress>, Place::TopLevel, "DisableKeyPress"},
    {"CaptionLocation", Type::Byte, kAlways, &Plain<&F::CaptionLocation>, Place::TopLevel, "CaptionLocation"},
    {"CaptionFont.Name", Type::String, kAlways, &In<Font, &TCaptionFont::Name>, Place::CaptionFont, "Name"},
    {"CaptionFont.Color", Type::Color, kAlways, &In<Font, &TCaptionFont::Color>, Place::CaptionFont, "Color"},
    {"CaptionFont.Charset", Type::Byte, kAlways, &In<Font, &TCaptionFont::Charset>, Place::CaptionFont, "Charset"},
    {"CaptionFont.Size", Type::Int, kAlways, &In<Font, &TCaptionFont::Size>, Place::CaptionFont, "Size"},
    {"CaptionFont.Style", Type::StyleBits, kAlways, &In<Font, &TCaptionFont::Style>, Place::CaptionFont, "Style"},
    {"MediaPlayOrder", Type::Byte, kAlways, &Plain<&F::MediaPlayOrder>, Place::TopLevel, "MediaPlayOrder"},
    {"ImageInterval", Type::Int, kAlways, &Plain<&F::ImageInterval>, Place::TopLevel, "ImageInterval"},
    {"ImageEnlargeFit", Type::Bool, kAlways, &Plain<&F::ImageEnlargeFit>, Place::TopLevel, "ImageEnlargeFit"},
    {"ImageTile", Type::Bool, kAlways, &Plain<&F::ImageTile>, Place::TopLevel, "ImageTile"},
    {"ImageRandomPosition", Type::Bool, kAlways, &Plain<&F::ImageRandomPosition>, Place::TopLevel,
     "ImageRandomPosition"},
    {"MovieDisplaySize", Type::Byte, kAlways, &Plain<&F::MovieDisplaySize>, Place::TopLevel, "MovieDisplaySize"},
    {"MovieRandomPosition", Type::Bool, kAlways, &Plain<&F::MovieRandomPosition>, Place::TopLevel,
     "MovieRandomPosition"},
    {"MovieMute", Type::Bool, kAlways, &Plain<&F::MovieMute>, Place::TopLevel, "MovieMute"},
    {"FlashDisplaySize", Type::Byte, kAlways, &Plain<&F::FlashDisplaySize>, Place::TopLevel, "FlashDisplaySize"},
    {"FlashRandomPosition", Type::Bool, kAlways, &Plain<&F::FlashRandomPosition>, Place::TopLevel,
     "FlashRandomPosition"},
    {"AutoFlip", Type::Bool, kAlways, &Plain<&F::AutoFlip>, Place::TopLevel, "AutoFlip"},
    {"FlashAllowMouse", Type::Bool, kAlways, &Plain<&F::FlashAllowMouse>, Place::TopLevel, "FlashAllowMouse"},
    {"MusicPlayOrder", Type::Byte, kAlways, &Plain<&F::MusicPlayOrder>, Place::TopLevel, "MusicPlayOrder"},
    {"MusicInterval", Type::Int, kAlways, &Plain<&F::MusicInterval>, Place::TopLevel, "MusicInterval"},
    {"MusicRandomOne", Type::Bool, kAlways, &Plain<&F::MusicRandomOne>, Place::TopLevel, "MusicRandomOne"},
    {"MusicMute", Type::Bool, kAlways, &Plain<&F::MusicMute>, Place::TopLevel, "MusicMute"},
    {"BackgroundMode", Type::Byte, kAlways, &Plain<&F::BackgroundMode>, Place::TopLevel, "BackgroundMode"},
    {"BackgroundColor", Type::Int, kAlways, &Plain<&F::BackgroundColor>, Place::TopLevel, "BackgroundColor"},
    {"Reserved.AfterBackgroundColor", Type::Byte, kAlways, &In<R, &Res::AfterBackgroundColor>, Place::Reserved, ""},
    {"GradientStartColor", Type::Int, kAlways, &Plain<&F::GradientStartColor>, Place::TopLevel, "GradientStartColor"},
    {"GradientEndColor", Type::Int, kAlways, &Plain<&F::GradientEndColor>, Place::TopLevel, "GradientEndColor"},
    {"GradientDirection", Type::Byte, kAlways, &Plain<&F::GradientDirection>, Place::TopLevel, "GradientDirection"},
    {"BackgroundPicture", Type::String, kAlways, &Plain<&F::BackgroundPicture>, Place::TopLevel, "BackgroundPicture"},
    {"BackgroundPictureOffset", Type::Int, kAlways, &Plain<&F::BackgroundPictureOffset>, Place::TopLevel,
     "BackgroundPictureOffset"},
    {"BackgroundPictureSize", Type::Int, kAlways, &Plain<&F::BackgroundPictureSize>, Place::TopLevel,
     "BackgroundPictureSize"},
    {"BackgroundPictureLayout", Type::Byte, kAlways, &Plain<&F::BackgroundPictureLayout>, Place::TopLevel,
     "BackgroundPictureLayout"},
    {"Reserved.AfterBackgroundPictureLayout", Type::Int, kAlways, &In<R, &Res::AfterBackgroundPictureLayout>,
     Place::Reserved, ""},
    {"TransitionOrder", Type::Byte, kAlways, &Plain<&F::TransitionOrder>, Place::TopLevel, "TransitionOrder"},
    {"TransitionCount", Type::Transitions, kAlways, &Plain<&F::TransitionCount>, Place::TopLevel, "TransitionCount"},
    {"Note", Type::String, kAlways, &Plain<&F::Note>, Place::TopLevel, "Note"},
    {"LogoPicture", Type::String, kAlways, &Plain<&F::LogoPicture>, Place::TopLevel, "LogoPicture"},
    {"Reserved.AfterLogoPicture[0]", Type::String, kAlways, &At<R, &Res::AfterLogoPicture, 0>, Place::Reserved, ""},
    {"Reserved.AfterLogoPicture[1]", Type::String, kAlways, &At<R, &Res::AfterLogoPicture, 1>, Place::Reserved, ""},
    {"Reserved.AfterLogoPicture[2]", Type::String, kAlways, &At<R, &Res::AfterLogoPicture, 2>, Place::Reserved, ""},
    {"Reserved.AfterLogoPicture[3]", Type::String, kAlways, &At<R, &Res::AfterLogoPicture, 3>, Place::Reserved, ""},
    {"Reserved.BeforeShowOptionPage", Type::Byte, kAlways, &In<R, &Res::BeforeShowOptionPage>, Place::Reserved, ""},
    {"ShowOptionPage", Type::Bool, kAlways, &Plain<&F::ShowOptionPage>, Place::TopLevel, "ShowOptionPage"},
    {"ShowLogo", Type::Bool, kAlways, &Plain<&F::ShowLogo>, Place::TopLevel, "ShowLogo"},
    {"Reserved.AfterShowLogo[0]", Type::Byte, kAlways, &At<R, &Res::AfterShowLogo, 0>, Place::Reserved, ""},
    {"Reserved.AfterShowLogo[1]", Type::Byte, kAlways, &At<R, &Res::AfterShowLogo, 1>, Place::Reserved, ""},
    {"Reserved.AfterShowLogo[2]", Type::Byte, kAlways, &At<R, &Res::AfterShowLogo, 2>, Place::Reserved, ""},
    {"Reserved.AfterShowLogo[3]", Type::Byte, kAlways, &At<R, &Res::AfterShowLogo, 3>, Place::Reserved, ""},
    {"Reserved.AfterShowLogo[4]", Type::Byte, kAlways, &At<R, &Res::AfterShowLogo, 4>, Place::Reserved, ""},
    {"Reserved.BeforeLogoPictureSize", Type::Int, kAlways, &In<R, &Res::BeforeLogoPictureSize>, Place::Reserved, ""},
    {"LogoPictureSize", Type::Int, kAlways, &Plain<&F::LogoPictureSize>, Place::TopLevel, "LogoPictureSize"},
    {"LogoPictureOffset", Type::Int, kAlways, &Plain<&F::LogoPictureOffset>, Place::TopLevel, "LogoPictureOffset"},
    {"PreviewFile", Type::String, kAlways, &Plain<&F::PreviewFile>, Place::TopLevel, "PreviewFile"},
    {"UsePreview", Type::Bool, kAlways, &Plain<&F::UsePreview>, Place::TopLevel, "UsePreview"},
    {"PreviewSize", Type::Int, kAlways, &Plain<&F::PreviewSize>, Place::TopLevel, "PreviewSize"},
    {"PreviewOffset", Type::Int, kAlways, &Plain<&F::PreviewOffset>, Place::TopLevel, "PreviewOffset"},
    {"Reserved.BeforeThemeName", Type::Byte, kVersionWithFileTypes, &In<R, &Res::BeforeThemeName>, Place::Reserved,
     ""},
    {"ThemeName", Type::String, kVersionWithThemeName, &Plain<&F::ThemeName>, Place::TopLevel, "ThemeName"},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run, and every call sees the
// same rows in the same order.
std::span<const SettingsField> SettingsFields()
{
    return kFields;
}
