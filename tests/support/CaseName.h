#pragma once
// Names a parametrised test's case after its legend, so that a failure and every ctest line say
// which case it was: the legend's letters and digits, every other character as '_'. Two cases
// with the same name are refused by gtest when the program starts, so a copied legend shows.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

template <class Case> std::string LegendName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (char c : std::string(info.param.legend))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Shows a case as its legend in test listings and messages, where gtest would print its bytes.
template <class Case> void PrintLegend(const Case& c, std::ostream* os) {
    *os << c.legend;
}
