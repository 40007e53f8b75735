/*
 * Holds one term scaled to an activation degree, optionally through an implication norm: toString
 * writes implication(degree,term) when a norm is set and (degree*term) when none is, and
 * parameters writes degree, norm and term through the OVL exporter. setTerm and setImplication
 * store the given pointers as they are, so a clone made by the copy constructor points at the same
 * term and norm.
 */
#include "ov/term/Activated.h"

#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/imex/OvlExporter.h"
#include "ov/norm/TNorm.h"

namespace ov {

void Activated::setName(const std::string& name) {
    Term::setName(name);
    // Clearing _nameText makes getName fall back to the name just set, instead of the text it
    // pointed to before.
    _nameText = nullptr;
}

std::string Activated::getName() const { return _nameText ? *_nameText : Term::getName(); }

std::string Activated::toString() const {
    const std::string name = _term != nullptr ? _term->getName() : std::string();
    if (_implication != nullptr) {
        return _implication->className() + "(" + Operation::str(_degree) + "," + name + ")";
    }
    return "(" + Operation::str(_degree) + "*" + name + ")";
}

std::string Activated::className() const { return "Activated"; }

std::string Activated::parameters() const {
    const OvlExporter exporter("  ", "\n");
    return Operation::str(_degree) + " " + exporter.toString(_implication) + " " +
           (_term != nullptr ? exporter.toString(_term) : std::string("none"));
}

void Activated::configure(const std::string& parameters) { (void)parameters; }

Complexity Activated::complexity() const {
    Complexity result;
    result.comparison(3);
    if (_implication != nullptr) result.plus(_implication->complexity());
    if (_term != nullptr) result.plus(_term->complexity());
    return result;
}

// A missing term is reported before a missing implication, and both messages carry membership as
// their location.
void Activated::throwMissingOperand() const {
    if (_term == nullptr) {
        throw Exception("[activation error] no term available to activate",
                        OV_AT("src/term/Activated", "ov::Activated::membership"));
    }
    throw Exception("[implication error] implication operator needed to activate " + _term->toString(),
                    OV_AT("src/term/Activated", "ov::Activated::membership"));
}

Activated* Activated::clone() const { return new Activated(*this); }

void Activated::setTerm(const Term* term) { _term = term; }

void Activated::setDegree(scalar degree) { _degree = degree; }

void Activated::setImplication(const TNorm* implication) { _implication = implication; }

}  // namespace ov
