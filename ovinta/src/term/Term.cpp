#include "ov/term/Term.h"

#include "ov/imex/OvlExporter.h"

namespace ov {

Term::Term(const std::string& name, scalar height)
    : _name(name.empty() ? nullptr : std::make_shared<const Name>(name, nullptr)), _height(height) {}

Term& Term::operator=(const Term& other) {
    if (this != &other) {
        takeNameOf(other);
        _height = other._height;
    }
    return *this;
}

Term& Term::operator=(Term&& other) { return *this = static_cast<const Term&>(other); }

void Term::takeNameOf(const Term& other) {
    if (_name == other._name) return;
    if (!_name) {
        _name = other._name;
        return;
    }
    _name = std::make_shared<const Name>(other._name ? other._name->text : std::string(), _name);
}

void Term::setName(const std::string& name) {
    // A new text, never a change of the shared one; the old one lives on with it for the terms that
    // were activated under it.
    if (_name || !name.empty()) _name = std::make_shared<const Name>(name, _name);
}

std::string Term::getName() const { return _name ? _name->text : std::string(); }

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
