/*
 * Builds the image module's two lists from image strips in the program's own resources, checking
 * each strip's picture count, and creates the one DM_Misc when static objects are constructed,
 * freeing it when they are destroyed, through g_moduleLifetime.
 */
#include "controls/UDataModule.h"

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

TDM_Misc* DM_Misc = nullptr;

namespace {

constexpr int kImages16 = eil16x16_End;
constexpr int kImagesPos = 22;

std::unique_ptr<TImageList> LoadList(const char* resource, int size, int count, int capacity, int growBy)
{
    auto list = std::make_unique<TImageList>(size, size, capacity, growBy);
    int added = list->AddStripResource(GetModuleHandleW(nullptr), resource);
    // A strip holding more or fewer pictures than the enum numbers throws, so a shifted numbering
    // never reaches the buttons.
    if (added != count)
        throw Exception(AnsiString("Image strip ") + resource + ": " + IntToStr(added) + " pictures instead of " +
                        IntToStr(count));
    return list;
}

// The module lives from before the program's entry to after its end.
struct ModuleLifetime {
    ModuleLifetime() { CreateDMMisc(); }
    ~ModuleLifetime() { FreeDMMisc(); }
} g_moduleLifetime;

} // namespace

TDM_Misc::TDM_Misc(TComponent* owner) : TComponent(owner)
{
    _ImgLs16x16 = LoadList("DMIMG16", 16, kImages16, 122, 40);
    _IM_Pos = LoadList("DMIMGPOS", 20, kImagesPos, 25, 12);
}

void CreateDMMisc()
{
    if (!DM_Misc)
        DM_Misc = new TDM_Misc(nullptr);
}

void FreeDMMisc()
{
    delete DM_Misc;
    DM_Misc = nullptr;
}
