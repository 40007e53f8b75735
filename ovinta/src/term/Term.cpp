#include "ov/term/Term.h"

#include "ov/imex/OvlExporter.h"

namespace ov {

Term::Term(const std::string& name, scalar height)
    : _name(name.empty() ? nullptr : std::make_shared<const std::string>(name)), _height(height) {}

void Term::setName(const std::string& name) {
    // A new text, never a change of the shared one: activated copies keep the old name.
    _name = name.empty() ? nullptr : std::make_shared<const std::string>(name);
}

std::string Term::getName() const { return _name ? *_name : std::string(); }

void Term::setHeight(scalar height) { _height = height; }

std::string Term::toString() const { return OvlExporter("  ", "\n").toString(this); }

void Term::updateReference(const Engine* engine) { (void)engine; }

scalar Term::tsukamoto(scalar activationDegree, scalar minimum, scalar maximum) const {
    (void)minimum;
    (void)maximum;
    return membership(activationDegree);
}

bool Term::isMonotonic() const { return false; }

}  // namespace ov
