' The dialogs as a client without a display drives them: every member in
' interface order takes its value, the registration members write back the
' replaced order, the filter's Show with no field returns at once, and the
' find dialog's Show ends with the clear error.
Set lf = CreateObject("Quiran.CLimitFind")
Print lf.FindResult.Count
lf.Language = " Unicode "
lf.Caption = "Pick"

Set fl = CreateObject("Quiran.CFilter")
fl.Language = "Unicode"
fl.SystemDatabase = "MSSQLSERVER"
fl.DialogLines = 1
fl.ConnectString = ""
fl.Caption = "   "
fl.Show
Print "[" & fl.SQLExpression & "][" & fl.SQLExpressionDesc & "]"
o = "desc"
fl.AddListFieldName "Customer", "CUSTNAME", "STR", o
Print o
fl.AddListFieldFindSQL "Customer", "Select CUSTNAME From CUSTOMERS"

Set f = CreateObject("Quiran.CFind")
f.Language = "Unicode"
f.SystemDatabase = "MSACCESS"
f.DialogLines = 2
f.ConnectString = ""
f.ShortSQLString = "Select * From CUSTOMERS"
Print f.FindResult.Count
f.HFlexSelectMode = 1
f.Caption = "Customers"
f.InitFindValue = ""
f.ParentFilterExpr = "STATUSSN=1"
f.ParentFilterExprL2 = ""
f.UnionParentFilterExpr = ""
o = "DESC"
f.AddListFieldName "Customer", "CUSTNAME", "STR", o
Print o
o = "Asc"
f.AddListFieldName "Amount", "AMOUNT", "NUM", o
Print o
f.AddListFieldName "Date", "ORDERDT", "DATE"
f.AddListFieldFindSQL "Customer,CUSTNO", "Select CUSTNO, CUSTNAME From CUSTOMERS"
f.Show
Print "not reached"
