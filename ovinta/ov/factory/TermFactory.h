// The factory of the term kinds, keyed by class name.
#pragma once

#include "ov/factory/ConstructionFactory.h"
#include "ov/term/Term.h"

namespace ov {

class TermFactory : public ConstructionFactory<Term*> {
public:
    TermFactory();
    TermFactory(const TermFactory&) = default;
    TermFactory& operator=(const TermFactory&) = default;
    TermFactory(TermFactory&&) = default;
    TermFactory& operator=(TermFactory&&) = default;
    ~TermFactory() override;
};

}  // namespace ov
