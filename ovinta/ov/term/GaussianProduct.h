// A Gaussian left flank up to meanA, a plateau, and a Gaussian right flank from meanB.
#pragma once

#include "ov/term/Term.h"

namespace ov {

class GaussianProduct final : public Term {
public:
    explicit GaussianProduct(const std::string& name = "", scalar meanA = nan, scalar standardDeviationA = nan,
                             scalar meanB = nan, scalar standardDeviationB = nan, scalar height = 1.0);
    ~GaussianProduct() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    GaussianProduct* clone() const override;

    virtual void setMeanA(scalar meanA);
    virtual scalar getMeanA() const;
    virtual void setStandardDeviationA(scalar standardDeviationA);
    virtual scalar getStandardDeviationA() const;
    virtual void setMeanB(scalar meanB);
    virtual scalar getMeanB() const;
    virtual void setStandardDeviationB(scalar standardDeviationB);
    virtual scalar getStandardDeviationB() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _meanA;
    scalar _standardDeviationA;
    scalar _meanB;
    scalar _standardDeviationB;
};

}  // namespace ov
