// A Gaussian bell of the given mean and standard deviation.
#pragma once

#include "ov/term/Term.h"

namespace ov {

class Gaussian final : public Term {
public:
    explicit Gaussian(const std::string& name = "", scalar mean = nan, scalar standardDeviation = nan,
                      scalar height = 1.0);
    ~Gaussian() override;

    std::string className() const override;
    std::string parameters() const override;
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    scalar membership(scalar x) const override;
    Gaussian* clone() const override;

    virtual void setMean(scalar mean);
    virtual scalar getMean() const;
    virtual void setStandardDeviation(scalar standardDeviation);
    virtual scalar getStandardDeviation() const;

    // A new default term (empty name, NaN parameters, height 1), owned by the caller.
    static Term* constructor();

private:
    scalar _mean;
    scalar _standardDeviation;
};

}  // namespace ov
