#pragma once
// The decimal places of each unit an import meets, looked up once per import.

#include "calc/mdlGlobal.h"

#include <QString>
#include <map>

class UnitPlaces {
public:
    int Of(const QString& units) {
        const QString key = units.toLower();
        auto it = places_.find(key);
        if (it == places_.end()) it = places_.emplace(key, GetUnitDP(units)).first;
        return it->second;
    }

private:
    std::map<QString, int> places_;
};
