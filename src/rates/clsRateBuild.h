#pragma once
// One build-up line as a plain record: what it is, how much of it is needed and what it costs.

#include <QString>

struct clsRateBuild {
    QString Description;
    QString Units;
    QString Supplier;
    QString Comments;
    double ReqQuant = 0;
    double Waste = 0;
    double BuyQuant = 0;
    double NetCost = 0;
    double Profits = 0;
    double GrossCost = 0;
};
