// The "then" part of a rule: conclusions on output variables, joined by "and".
#pragma once

#include "ov/Complexity.h"
#include "ov/ov.h"

#include <string>
#include <vector>

namespace ov {

namespace detail {
struct FastInference;
}  // namespace detail

class Engine;
class Proposition;
class TNorm;

class Consequent {
public:
    Consequent();
    virtual ~Consequent();
    Consequent(const Consequent&) = delete;
    Consequent& operator=(const Consequent&) = delete;

    virtual void setText(const std::string& text);
    virtual std::string getText() const;

    // Throws, as modify does, for a conclusion that is null or lacks its output variable or a hedge.
    virtual Complexity complexity(const TNorm* implication) const;

    // The conclusions, owned by the consequent, in written order. The list to change: as a caller may keep
    // the reference, every evaluation from then on compares the list with what it planned.
    virtual const std::vector<Proposition*>& conclusions() const;
    virtual std::vector<Proposition*>& conclusions();

    // At least one conclusion.
    virtual bool isLoaded() const { return !_conclusions.empty(); }
    // Deletes the conclusions; the text stays.
    virtual void unload();
    // Parses the text against the engine (not null). On failure the consequent is unloaded, keeps the
    // new text, and the exception passes on.
    virtual void load(const std::string& text, const Engine* engine);
    virtual void load(const Engine* engine);

    // Adds one activated term per conclusion (hedged degree, implication) to its output variable's fuzzy
    // output; conclusions on disabled variables add nothing. Throws, adding nothing, when not loaded or
    // when a conclusion set by hand is null, is not on an output variable or has a null hedge.
    virtual void modify(scalar activationDegree, const TNorm* implication);

    // The conclusions joined by " and ".
    virtual std::string toString() const;

private:
    // The evaluation path reads and writes the state of the library's own rules directly.
    friend struct detail::FastInference;
    std::string _text;
    std::vector<Proposition*> _conclusions;
    bool _conclusionsHandedOut = false;
};

}  // namespace ov
