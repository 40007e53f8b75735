#include "ov/defuzzifier/IntegralDefuzzifier.h"

namespace ov {

namespace {
// A library setting: written once at start, before any evaluation, and only read afterwards.
int defaultResolutionSetting = 100;
}  // namespace

IntegralDefuzzifier::IntegralDefuzzifier(int resolution) : _resolution(resolution) {}

void IntegralDefuzzifier::setResolution(int resolution) { _resolution = resolution; }

int IntegralDefuzzifier::getResolution() const { return _resolution; }

int IntegralDefuzzifier::defaultResolution() { return defaultResolutionSetting; }

void IntegralDefuzzifier::setDefaultResolution(int resolution) { defaultResolutionSetting = resolution; }

}  // namespace ov
