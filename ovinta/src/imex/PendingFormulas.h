// Formula terms of an engine being read that name variables the text declares only after them.
#pragma once

#include <string>
#include <vector>

namespace ov {

class Engine;
class Term;

namespace detail {

// A reader may meet a formula term before a variable that it names: a variable of a later block, or the
// variable that holds the term, which joins the engine only once its block is read. While a reading
// collects them, such terms are kept loaded and tried again once the whole engine is read, so that every
// engine the writers write reads back. Outside a reading of the engine, the failure reports at once.
// The collection is per thread, so one reader object may read on several threads at once.
class PendingFormulas {
public:
    // Collects the kept terms of the engine read on this thread until destroyed; the engine is not owned.
    explicit PendingFormulas(const Engine* engine);
    PendingFormulas(const PendingFormulas&) = delete;
    PendingFormulas& operator=(const PendingFormulas&) = delete;
    ~PendingFormulas();

    // Configures the term with the parameters. When the engine is being read on this thread and the term
    // is a formula that parsed but failed its trial evaluation while naming a variable the engine does
    // not hold yet, the term stays loaded and is kept for later; any other failure passes on.
    static void configure(Term* term, const std::string& parameters, const Engine* engine);
    // The text appended to the error of the term should it still fail later, as its reader appends
    // text to the errors of the line that holds it. Does nothing for a term that is not kept.
    static void decorate(const Term* term, const std::string& whatElse);

    // Loads each kept term that the engine still holds again, in the order they were read; the first
    // failure passes on as an ov::Exception with its decoration appended.
    void loadAgain();

private:
    struct Pending {
        const Term* term;
        std::string whatElse;
    };

    const Engine* _engine;
    std::vector<Pending> _terms;
    PendingFormulas* _outer;
};

}  // namespace detail
}  // namespace ov
