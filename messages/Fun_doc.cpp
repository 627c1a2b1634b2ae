/*
 * Builds names and kind numbers for estimate documents from the records passed in: a unit's
 * leading coefficient, a transport line's name with its distance, a cost-type code, a document
 * name and a level number. Each routine works only from its arguments, and GetKfEiz alone writes
 * back through one.
 */
#include "messages/Fun_doc.h"

#include "datafiles/Qirconst.h"
#include "datafiles/Rdwr_cfg.h"
#include "messages/Fun_math.h"
#include "rtl/StrUtils.h"

double GetKfEiz(AnsiString& unit, bool keepText)
{
    // The number is parsed from a copy, so cursor points into work and stays valid when unit is
    // reassigned; the rest is taken from cursor to the end of work.
    AnsiString work = unit;
    char* cursor = work.data();
    double k = LoadDoubleNumeric(&cursor, ',', nullptr);
    // A missing or tiny number, zero and negatives included, counts as 1.
    if (k < MinRound)
        k = 1;
    if (!keepText)
        unit = Trim(std::string_view(cursor, size_t(work.data() + work.size() - cursor)));
    return k;
}

AnsiString GetNameTsg(const AnsiString& name, float distance, const Boib111* rec)
{
    if (rec && ((rec->Flags3 & Boib111::Flags3NoDistance) || (rec->Flags & Boib111::FlagsNoDistance)))
        return name;
    return name + " на вiдстань " + DFloatToStr(distance, -3) + " км"; // a Latin "i"
}

int DefTypeZtr(const Boib159* rec)
{
    bool three = false;
    if (rec)
        for (uint8_t type : rec->Types) {
            if (type == Boib159::TypeEmpty)
                continue;
            if (type != 3)
                return 0;
            three = true;
        }
    return three ? 1 : 2;
}

AnsiString GetNameDoc(lsTypeSub sub, lsTypeBlForNameDoc bl, const Boib47* rec)
{
    if (!rec)
        return {};
    if (sub != lsts_1 && sub != lsts_2 && sub != lsts_3) {
        for (int i = 1; i <= 3; ++i)
            if (!rec->NameSub[i].empty())
                return rec->NameSub[i];
        return {};
    }
    if (bl < lstbn_0 || bl > lstbn_5)
        return {};
    // This kind is tested before the names are joined, so it gets the sub-kind name without the
    // block's.
    if (sub == lsts_3 && rec->Kind == "elssdSVR")
        return rec->NameSub[3];
    return rec->NameSub[sub] + rec->NameBl[bl];
}

lsTypeBlForNameDoc DefTypeBlForNM(int first, bool second, lsTypeBl bl, double)
{
    if (first != 0)
        return lstbn_2;
    if (second)
        return lstbn_1;
    switch (bl) {
    case lstb_0: return lstbn_0;
    case lstb_1: return lstbn_3;
    case lstb_2: return lstbn_4;
    case lstb_3: return lstbn_5;
    default: return lstbn_None;
    }
}

int DefTypeLevelDoc(IdOwn own, lsTypeSub sub)
{
    if (own == ido_2)
        return 0;
    // Rows: owner kinds 3, 4, 5; columns: sub-kinds 1, 2, 3.
    static const int levels[3][3] = {{1, 2, 3}, {4, 5, -1}, {6, 7, 8}};
    // The range check keeps the lookup inside the 3x3 table; ido_4 with lsts_3 reads levels[1][2],
    // which is -1.
    if (own < ido_3 || own > ido_5 || sub < lsts_1 || sub > lsts_3)
        return -1;
    return levels[own - ido_3][sub - lsts_1];
}
