#pragma once
// The image module: the program's one set of small pictures, made when the
// program starts and released when it ends. Buttons draw its 16x16 pictures
// by number; the 20x20 list is kept for the library's other users.
#include "ui/Component.h"
#include "ui/ImageList.h"

#include <memory>

// The pictures of _ImgLs16x16, in their order; eil16x16_End means none.
enum EImgLs16x16 : int {
    eil16x16_OK = 0,
    eil16x16_Cancel = 1,
    eil16x16_Next = 2,
    eil16x16_Undo = 3,
    eil16x16_Redo = 4,
    eil16x16_Apply = 5,
    eil16x16_Skip = 6,
    eil16x16_Up = 7,
    eil16x16_Down = 8,
    eil16x16_Left = 9,
    eil16x16_Right = 10,
    eil16x16_Minus = 11,
    eil16x16_Minus2 = 12,
    eil16x16_Plus = 13,
    eil16x16_Calend = 14,
    eil16x16_Imp = 15,
    eil16x16_Exp = 16,
    eil16x16_Edit = 17,
    eil16x16_Erase = 18,
    eil16x16_Land = 19,
    eil16x16_Port = 20,
    eil16x16_Open = 21,
    eil16x16_Load = 22,
    eil16x16_Save = 23,
    eil16x16_Save2 = 24,
    eil16x16_Save3 = 25,
    eil16x16_ZoomOu = 26,
    eil16x16_ZoomIn = 27,
    eil16x16_Look = 28,
    eil16x16_Find = 29,
    eil16x16_Size = 30,
    eil16x16_Paste = 31,
    eil16x16_Copy = 32,
    eil16x16_Prn = 33,
    eil16x16_NoPrn = 34,
    eil16x16_PrnSet = 35,
    eil16x16_NewDoc = 36,
    eil16x16_DelDoc = 37,
    eil16x16_GoInDoc = 38,
    eil16x16_LookDoc = 39,
    eil16x16_LookAll = 40,
    eil16x16_Refresh = 41,
    eil16x16_Recalc = 42,
    eil16x16_Picture = 43,
    eil16x16_Home = 44,
    eil16x16_Calc = 45,
    eil16x16_InWin = 46,
    eil16x16_Reduce = 47,
    eil16x16_Grow = 48,
    eil16x16_RU = 49,
    eil16x16_UA = 50,
    eil16x16_ALeft = 51,
    eil16x16_ACntrV = 52,
    eil16x16_ARight = 53,
    eil16x16_ATop = 54,
    eil16x16_ACntrH = 55,
    eil16x16_ABottom = 56,
    eil16x16_SnglLne = 57,
    eil16x16_MltyLne = 58,
    eil16x16_Font = 59,
    eil16x16_SnowFl = 60,
    eil16x16_Doc1 = 61,
    eil16x16_DocMult = 62,
    eil16x16_MnuClps = 63,
    eil16x16_MnuExpd = 64,
    eil16x16_BufView = 65,
    eil16x16_CbUnch = 66,
    eil16x16_CbChkd = 67,
    eil16x16_CbGryd = 68,
    eil16x16_RbUnch = 69,
    eil16x16_RbChkd = 70,
    eil16x16_Trash = 71,
    eil16x16_LArrow = 72,
    eil16x16_RArrow = 73,
    eil16x16_UArrow = 74,
    eil16x16_DArrow = 75,
    eil16x16_ClpsAll = 76,
    eil16x16_LookFnd = 77,
    eil16x16_FndNext = 78,
    eil16x16_FndPrev = 79,
    eil16x16_BigLeft = 80,
    eil16x16_BigRght = 81,
    eil16x16_Gear = 82,
    eil16x16_Prev = 83,
    eil16x16_FdClsW = 84,
    eil16x16_FdOpnW = 85,
    eil16x16_FdClsB = 86,
    eil16x16_FdOpnB = 87,
    eil16x16_SaveRTF = 88,
    eil16x16_SaveXLS = 89,
    eil16x16_BoldSym = 90,
    eil16x16_ItalSym = 91,
    eil16x16_UndlSym = 92,
    eil16x16_Locked = 93,
    eil16x16_UnLckd = 94,
    eil16x16_LineBtm = 95,
    eil16x16_LineTop = 96,
    eil16x16_LineLft = 97,
    eil16x16_LineRht = 98,
    eil16x16_LineNne = 99,
    eil16x16_LineAll = 100,
    eil16x16_LineOut = 101,
    eil16x16_RedBird = 102,
    eil16x16_RBirdFt = 103,
    eil16x16_BkClsW = 104,
    eil16x16_BkOpnW = 105,
    eil16x16_BkClsY = 106,
    eil16x16_BkOpnY = 107,
    eil16x16_SaveRTF2 = 108,
    eil16x16_SaveXLS2 = 109,
    eil16x16_SavePDF2 = 110,
    eil16x16_Help = 111,
    eil16x16_Filter = 112,
    eil16x16_DotRed = 113,
    eil16x16_DotGrn = 114,
    eil16x16_DotBlu = 115,
    eil16x16_DotBlk = 116,
    eil16x16_DotGrY = 117,
    eil16x16_End = 118,
};

class TDM_Misc : public TComponent {
public:
    // Builds both lists from their image strips; an Exception when a strip
    // is missing or does not hold its pictures.
    explicit TDM_Misc(TComponent* owner);

    std::unique_ptr<TImageList> _ImgLs16x16; // 118 pictures, numbered by EImgLs16x16
    std::unique_ptr<TImageList> _IM_Pos;     // 22 pictures of 20 x 20
};

// The one instance, between start-up and shut-down; null outside.
extern TDM_Misc* DM_Misc;

// Start-up and shut-down of the module; each does nothing when already done.
void CreateDMMisc();
void FreeDMMisc();
