/*
 * Generates the files of a small installation medium from colour constants, so that tests can
 * compare captured pixels with known values. Icon files are assembled in memory as byte strings, a
 * directory of sizes and offsets followed by the image bodies, and then written in one go.
 * WriteOneScreenMedium ties the parts together: media first, then the launcher INI and the screen
 * file, whose text OneScreen can build.
 */
#include "control_media.h"
#include "medium_fixture.h"
#include "test_support.h"

namespace shelltest {
namespace {

void Append(std::string& out, const void* data, size_t size)
{
    out.append(static_cast<const char*>(data), size);
}

template <typename T>
void AppendValue(std::string& out, T value)
{
    // Copies the value's bytes as they lie in memory, which on Windows is the little-endian order
    // the icon format needs.
    Append(out, &value, sizeof(value));
}

// 32-bit colour rows bottom-up, then an all-zero (opaque) AND mask with rows padded to 4 bytes.
std::string IconImage(int size, COLORREF colour)
{
    std::string image;
    // The height counts the colour rows and the mask rows together, so a 16-pixel icon states 32.
    BITMAPINFOHEADER info{sizeof(info), size, size * 2, 1, 32, BI_RGB};
    Append(image, &info, sizeof(info));
    for (int i = 0; i < size * size; ++i) {
        BYTE bgra[4] = {GetBValue(colour), GetGValue(colour), GetRValue(colour), 255};
        Append(image, bgra, 4);
    }
    // One bit per pixel, rounded up to whole 32-bit units: size 16 gives 4 bytes a row, size 48
    // gives 8.
    int maskRow = ((size + 31) / 32) * 4;
    image.append(static_cast<size_t>(maskRow) * size, '\0');
    return image;
}

}  // namespace

bool WriteIcon(const std::wstring& path, const std::vector<std::pair<int, COLORREF>>& images)
{
    std::string header, bodies;
    AppendValue<WORD>(header, 0);
    AppendValue<WORD>(header, 1);
    AppendValue<WORD>(header, static_cast<WORD>(images.size()));
    // The first body follows the 6-byte header and one 16-byte entry per image. With three images
    // it starts at 54; a 16-pixel body takes 40 + 1024 + 64 = 1128 bytes, so the second starts at
    // 1182.
    DWORD offset = static_cast<DWORD>(6 + 16 * images.size());
    for (const auto& image : images) {
        std::string body = IconImage(image.first, image.second);
        // Width and height have one byte each in the entry, so sizes up to 255 are stored as they
        // are.
        AppendValue<BYTE>(header, static_cast<BYTE>(image.first));
        AppendValue<BYTE>(header, static_cast<BYTE>(image.first));
        AppendValue<BYTE>(header, 0);
        AppendValue<BYTE>(header, 0);
        AppendValue<WORD>(header, 1);
        AppendValue<WORD>(header, 32);
        AppendValue<DWORD>(header, static_cast<DWORD>(body.size()));
        AppendValue<DWORD>(header, offset);
        offset += static_cast<DWORD>(body.size());
        bodies += body;
    }
    std::string file = header + bodies;
    return testsupport::WriteBytes(path, file.data(), file.size());
}

void WriteControlMedia(const std::wstring& medium)
{
    shelltest::WriteSkins(medium);
    std::wstring bitmaps = medium + L"\\res\\bitmap";
    testsupport::WriteBmp(bitmaps + L"\\STRIPES.BMP", 10, 10,
                          [](int x, int) { return x < 5 ? kStripeLeft : kStripeRight; });
    testsupport::WriteBmp(bitmaps + L"\\HOLE.BMP", 20, 20, [](int x, int y) {
        return x >= 5 && x < 15 && y >= 5 && y < 15 ? RGB(255, 0, 255) : kHoleRim;
    });
    testsupport::WriteBmp(bitmaps + L"\\Check.bmp", 12, 10, [](int x, int y) {
        return x >= 3 && x < 9 && y >= 2 && y < 8 ? kCheckMark : RGB(255, 0, 255);
    });
    WriteIcon(bitmaps + L"\\checkbox_off.ico", {{16, kCheckboxOff}});
    WriteIcon(bitmaps + L"\\checkbox_on.ico", {{16, kCheckboxOn}});
    std::wstring icons = medium + L"\\res\\icon";
    // CreateDirectoryW makes only the last level, so the medium's res folder must exist by now.
    CreateDirectoryW(icons.c_str(), nullptr);
    WriteIcon(icons + L"\\three.ico", {{16, kIcon16}, {32, kIcon32}, {48, kIcon48}});
    std::wstring anime = medium + L"\\res\\anime";
    CreateDirectoryW(anime.c_str(), nullptr);
    for (int i = 0; i < 3; ++i) {
        COLORREF colour = kFrames[i];
        testsupport::WriteBmp(anime + L"\\f" + std::to_wstring(i + 1) + L".bmp", 30, 30,
                              [colour](int, int) { return colour; });
    }
    // Reading the ";" line as a frame would give four instead of three, and F3.BMP finds f3.bmp
    // because Windows file names ignore case.
    testsupport::WriteUtf16Ini(anime + L"\\anime.ini",
                               L"[ANIMATION]\nFILE=FRAMES\nINTERVAL=200\n[FRAMES]\nf1.bmp\n;f2.bmp\nf2.bmp\nF3.BMP\n");
}

std::wstring OneScreen(const std::wstring& caption, const std::wstring& controls, const std::wstring& sections)
{
    // The caller's text goes in unchanged, so a name listed in controls needs its own section in
    // sections.
    return L"[SCREEN]\nCAPTION=" + caption +
           L"\nBACKGROUND=BACK\nPAIN=PANE\n[BACK]\nFILE=%BITMAP%\\BG.BMP\nFILLTYPE=STRETCH\n"
           L"[PANE]\nAREA=0,0,789,529\nCONTROL=" +
           controls + L"\n" + sections;
}

void WriteOneScreenMedium(const std::wstring& medium, const std::wstring& ini, const std::wstring& screen)
{
    WriteControlMedia(medium);
    testsupport::WriteUtf16Ini(medium + L"\\Kelvor4.ini", ini);
    testsupport::WriteUtf16Ini(medium + L"\\screen.ini", screen);
}

}  // namespace shelltest
